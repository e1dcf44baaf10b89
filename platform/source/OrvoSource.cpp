/*
 * Turns a fragment into a tree of SourceItem by recursive descent, in one pass with a single
 * cursor, i_. content() collects items and hands a '{' to expression(), which reads the head, then
 * the keywords through value(), then calls content() again for what is left before its '}'.
 * content() stops at a '}' without consuming it, so its caller decides whether that brace closes
 * an expression or is an error. A syntax error leaves through fail(), so no partial list is
 * returned.
 */
#include "platform/source/OrvoSource.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {

bool is_space(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }
bool is_name_char(char16_t c) {
  return !is_space(c) && c != u'=' && c != u',' && c != u'{' && c != u'}' && c != u'|' && c != u'\\' && c != u'"';
}

class Parser {
public:
  Parser(const String& fragment, int max_depth) : src_(fragment), s_(fragment.view()), max_depth_(max_depth) {}

  std::vector<SourceItem> fragment() {
    std::vector<SourceItem> items;
    content(items, 0);
    if (i_ < s_.size()) fail();  // a '}' without its '{'
    return items;
  }

private:
  [[noreturn]] void fail() { error("Unparsable source '%s'", src_); }

  // Items up to an unmatched '}' or the end.
  void content(std::vector<SourceItem>& items, int depth) {
    while (i_ < s_.size()) {
      char16_t c = s_[i_];
      if (c == u'}') return;
      if (c == u'{') {
        items.push_back(expression(depth + 1));
      } else if (c == u'|') {
        SourceItem item;
        item.kind = SourceItem::Kind::comment;
        // The comment stops before the line break, which stays unread and becomes the first
        // character of the next text item.
        std::size_t start = ++i_;
        while (i_ < s_.size() && s_[i_] != u'\n') ++i_;
        item.text.assign(s_.substr(start, i_ - start));
        items.push_back(std::move(item));
      } else {
        // Neighbouring characters share one text item; a comment or an expression between them
        // starts a new one.
        if (items.empty() || items.back().kind != SourceItem::Kind::text) items.emplace_back();
        text_char(items.back());
      }
    }
  }

  void text_char(SourceItem& item) {
    char16_t c = s_[i_++];
    bool literal = false;
    if (c == u'\\') {
      if (i_ >= s_.size()) fail();
      c = s_[i_++];
      literal = true;
    }
    item.text.push_back(c);
    item.literal.push_back(literal);
  }

  SourceItem expression(int depth) {
    // Bounds the recursion: with a max_depth of 2, {a {b}} parses and {a {b {c}}} fails.
    if (depth > max_depth_) fail();
    ++i_;  // '{'
    SourceItem item;
    item.kind = SourceItem::Kind::expression;
    std::size_t start = i_;
    while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
    if (i_ == start) fail();
    item.head = String(s_.substr(start, i_ - start));
    // White space after the head is dropped, but a backslash stops the skip, so an escaped space
    // survives as literal text.
    skip_space();
    // keyword_ahead() has found the '=' behind the name without moving i_, so the loop over the
    // name needs no bounds check.
    while (keyword_ahead()) {
      SourceKeyword kw;
      std::size_t name_start = i_;
      while (is_name_char(s_[i_])) ++i_;
      kw.name = String(s_.substr(name_start, i_ - name_start));
      ++i_;  // '='
      kw.value = value();
      item.keywords.push_back(std::move(kw));
      // A comma counts as a separator only directly after the value: in {p a=1 , b=2} it starts
      // the content, and b=2 is text.
      if (i_ < s_.size() && s_[i_] == u',') ++i_;
      skip_space();
    }
    content(item.arguments, depth);
    if (i_ >= s_.size()) fail();  // no closing '}'
    ++i_;
    return item;
  }

  void skip_space() {
    while (i_ < s_.size() && is_space(s_[i_])) ++i_;
  }

  bool keyword_ahead() const {
    std::size_t j = i_;
    while (j < s_.size() && is_name_char(s_[j])) ++j;
    return j > i_ && j < s_.size() && s_[j] == u'=';
  }

  Any value() {
    if (i_ < s_.size() && s_[i_] == u'"') {
      ++i_;
      std::u16string out;
      while (true) {
        if (i_ >= s_.size()) fail();
        char16_t c = s_[i_++];
        if (c == u'"') break;
        if (c == u'\\') {
          if (i_ >= s_.size()) fail();
          c = s_[i_++];
        }
        out.push_back(c);
      }
      return Any(String(std::move(out)));
    }
    std::size_t start = i_;
    while (i_ < s_.size() && !is_space(s_[i_]) && s_[i_] != u',' && s_[i_] != u'{' && s_[i_] != u'}' &&
           s_[i_] != u'|' && s_[i_] != u'\\' && s_[i_] != u'"')
      ++i_;
    std::u16string token(s_.substr(start, i_ - start));
    if (token == u"true") return Any(true);
    if (token == u"false") return Any(false);
    // 12pt gives Distance::pt(12), while a bare pt is too short and becomes a SourceToken.
    bool points = token.size() > 2 && token.ends_with(u"pt");
    if (auto number = parse_number(points ? token.substr(0, token.size() - 2) : token))
      return points ? Any(Distance::pt(*number)) : Any(*number);
    return Any(make<SourceToken>(String(token)));
  }

  static std::optional<double> parse_number(const std::u16string& t) {
    if (t.empty() || t.size() > 64) return std::nullopt;
    std::string ascii;
    for (char16_t c : t) {
      // Rejects forms strtod would accept, such as inf, nan and hexadecimal, so that they stay
      // tokens.
      if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) return std::nullopt;
      ascii.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    double v = std::strtod(ascii.c_str(), &end);
    // The whole token must be used up: for 1e strtod stops after the 1, so the result is a token,
    // not the number 1.
    if (end != ascii.c_str() + ascii.size()) return std::nullopt;
    return v;
  }

  // A reference, with s_ a view of the same text: the fragment must outlive the parser.
  const String& src_;
  std::u16string_view s_;
  std::size_t i_ = 0;
  int max_depth_;
};

}  // namespace

std::vector<SourceItem> parse_orvo_source(const String& fragment, int max_depth) {
  return Parser(fragment, max_depth).fragment();
}

}  // namespace orvo
