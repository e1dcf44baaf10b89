/*
 * Holds text whose styling is a list of runs: a TextStyle applies from its start up to the start
 * of the next one, or to the end of the text. RichTextString keeps the runs in a vector edited by
 * the rich_runs functions, while RichTextStringDataModel keeps them in a tree, edits them by
 * matching rules and notifies observers after an edit. Both change runs while the old text size is
 * still known, and both keep at least one run even for empty text. publish writes the runs out as
 * a source or HTML fragment, and FragmentReader turns a source fragment back into text and runs.
 */
#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Message.h"
#include "platform/source/OrvoSource.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- TextStyle ------------------------------------------------------------------------------------------

String TextStyle::default_font_family = String("sans-serif");
Distance TextStyle::default_font_size = Distance::pt(10);
FontWeight TextStyle::default_font_weight = FontWeight::normal;
FontStyle TextStyle::default_font_style = FontStyle::normal;
Ref<FillPattern> TextStyle::default_color = FillPattern::black();
bool TextStyle::default_text_underline = false;
bool TextStyle::default_text_line_through = false;

// A key's position here is its attribute number, which also picks its bit in set_ and its case in
// the switches below, so the order must agree with the attribute constants.
const std::array<String, TextStyle::attribute_count>& TextStyle::known_attribute_keys() {
  static const std::array<String, attribute_count> keys = {"font-family", "font-size", "font-weight", "font-style",
                                                           "color", "text-underline?", "text-line-through?"};
  return keys;
}

const String& TextStyle::key_name(int attribute) { return known_attribute_keys()[attribute]; }

// Answers nothing for an unknown key, which lets the fragment reader note the problem and go on;
// attribute_of raises an error instead.
std::optional<int> TextStyle::find_attribute(const String& key) {
  for (int a = 0; a < attribute_count; ++a)
    if (key == key_name(a)) return a;
  return std::nullopt;
}

int TextStyle::attribute_of(const String& key) {
  if (auto a = find_attribute(key)) return *a;
  error("Unknown attribute '%s'", key);
}

void TextStyle::init(Args& args) {
  if (args.empty()) return;  // clones and default styles: nothing to look up
  if (auto i = args.take("index")) index = i->as_int();
  for (int a = 0; a < attribute_count; ++a)
    if (auto v = args.take(key_name(a))) set_attribute(a, *v);
  Object::init(args);
}

Ref<TextStyle> TextStyle::default_style(int index) {
  auto s = make<TextStyle>();
  s->index = index;
  return s;
}

Ref<TextStyle> TextStyle::from_TextStyle(int index, const TextStyle& style) {
  auto s = style.clone();
  s->index = index;
  return s;
}

// Values and set flags are independent: a value can be stored here while its attribute still
// counts as unset. A null color becomes the default color.
Ref<TextStyle> TextStyle::from_fields(int index, String family, Distance size, FontWeight weight, FontStyle style,
                                      Ref<FillPattern> color, bool underline, bool line_through, bool family_set,
                                      bool size_set, bool weight_set, bool style_set, bool color_set,
                                      bool underline_set, bool line_through_set) {
  auto s = make<TextStyle>();
  s->index = index;
  s->family_ = std::move(family);
  s->size_ = size;
  s->weight_ = weight;
  s->style_ = style;
  s->color_ = color ? std::move(color) : default_color;
  s->underline_ = underline;
  s->line_through_ = line_through;
  // Listed in attribute order, because the loop uses the position as the bit number.
  const bool flags[] = {family_set, size_set, weight_set, style_set, color_set, underline_set, line_through_set};
  for (int a = 0; a < attribute_count; ++a)
    if (flags[a]) s->set_ |= 1u << a;
  return s;
}

Ref<TextStyle> TextStyle::from_TextStyle_with_attribute(int index, const TextStyle& style, const String& key,
                                                        const Any& value) {
  auto s = from_TextStyle(index, style);
  s->set_attribute(key, value);
  return s;
}

void TextStyle::set_attribute(int a, const Any& value) {
  if (RichTextAttributeUnsetValue::is(value)) {
    // Only the bit is cleared; the old value stays in its field but no longer counts as set.
    set_ &= ~(1u << a);
    return;
  }
  switch (a) {
    case font_family: family_ = value.as_string(); break;
    case font_size: size_ = value.as_distance(); break;
    case font_weight: weight_ = font_weight_from_any(value); break;
    case font_style: style_ = font_style_from_any(value); break;
    case color: color_ = FillPattern::from_any(value); break;
    case text_underline: underline_ = value.as_bool(); break;
    case text_line_through: line_through_ = value.as_bool(); break;
  }
  // Reached only after the conversion above has succeeded, so a value of the wrong type leaves
  // both the field and the bit as they were.
  set_ |= 1u << a;
}

// An unset attribute answers the shared unset marker, or its effective value when
// replace_unset_with_default is true. Weight and style come back as names, so comparisons made
// through this method compare names.
Any TextStyle::get_attribute(int a, bool replace_unset_with_default) const {
  if (!is_set(a) && !replace_unset_with_default) return Any(RichTextAttributeUnsetValue::get());
  switch (a) {
    case font_family: return effective_font_family();
    case font_size: return effective_font_size();
    case font_weight: return font_weight_name(effective_font_weight());
    case font_style: return font_style_name(effective_font_style());
    case color: return Any(effective_color());
    case text_underline: return effective_text_underline();
    case text_line_through: return effective_text_line_through();
  }
  return Any();
}

bool TextStyle::has_attribute_value(const String& key, const Any& value) const {
  return has_attribute_value(attribute_of(key), value);
}

// An unset attribute never has a value, not even one equal to the default. Setting font-size to
// 10pt on a run that leaves it unset is therefore a real change: it turns an inherited size into
// an explicit one.
bool TextStyle::has_attribute_value(int a, const Any& value) const {
  return is_set(a) && get_attribute(a, false).equals(value);
}

// With distinguish, the same attributes must be set, to the same values; without it, only the
// effective values count. An unset weight and an explicit weight equal to the default differ in
// the first mode and match in the second. The index is not compared in either.
bool TextStyle::equal(const TextStyle& other, bool distinguish) const {
  if (distinguish) {
    if (set_ != other.set_) return false;
    for (int a = 0; a < attribute_count; ++a)
      if (is_set(a) && !get_attribute(a, false).equals(other.get_attribute(a, false))) return false;
    return true;
  }
  for (int a = 0; a < attribute_count; ++a)
    if (!get_attribute(a, true).equals(other.get_attribute(a, true))) return false;
  return true;
}

// Copies the index and the values of unset attributes too, so the copy matches field by field and
// can be moved or changed without touching the run it came from.
Ref<TextStyle> TextStyle::clone() const {
  auto s = make<TextStyle>();
  s->index = index;
  s->family_ = family_;
  s->size_ = size_;
  s->weight_ = weight_;
  s->style_ = style_;
  s->color_ = color_;
  s->underline_ = underline_;
  s->line_through_ = line_through_;
  s->set_ = set_;
  return s;
}

// Every attribute of the copy is explicitly set, so later changes to the static defaults no longer
// affect it.
Ref<TextStyle> TextStyle::clone_with_defaults() const {
  auto s = make<TextStyle>();
  s->index = index;
  for (int a = 0; a < attribute_count; ++a) s->set_attribute(a, get_attribute(a, true));
  return s;
}

Ref<Font> TextStyle::effective_font() const {
  return make<Font>(effective_font_family(), effective_font_size(), effective_font_weight(),
                            effective_font_style());
}

String TextStyle::object_describe() const {
  std::u16string out = u"TextStyle(" + String::from_int(index).u16();
  for (int a = 0; a < attribute_count; ++a)
    if (is_set(a)) out += u", " + key_name(a).u16() + u"=" + get_attribute(a, false).to_display_string().u16();
  return String(out + u")");
}

const Ref<RichTextAttributeUnsetValue>& RichTextAttributeUnsetValue::get() {
  static const auto unset = make<RichTextAttributeUnsetValue>();
  return unset;
}

// ---- Run rules ------------------------------------------------------------------------------------------

namespace rich_runs {

// Finds the run holding the character at index, or with trailing the one holding the character
// before it. For runs starting at 0 and 5 in a text of size 8, index 5 gives the run from 5 to 8,
// but with trailing it gives the run from 0 to 5. An index at or past the size gives the last run.
RunLookup get_style_for_index(const TextStyles& styles, int index, int size, bool trailing, std::size_t hint) {
  ORVO_ASSERT(!styles.empty(), "styles.size > 0");
  const int key = trailing ? index - 1 : index;
  std::size_t p = hint;
  // The hint lets a second lookup go on from an earlier position. One past the list, or whose run
  // begins after index, is dropped and the scan starts from the first run.
  if (p >= styles.size() || styles[p]->index > index) p = 0;
  while (p + 1 < styles.size() && styles[p + 1]->index <= key) ++p;
  return {styles[p].get(), styles[p]->index, get_style_limit(p, styles, size), p};
}

// Limits are exclusive and not stored: moving one run's index also moves the limit of the run
// before it, and the last run ends at whatever size the caller passes.
int get_style_limit(std::size_t position, const TextStyles& styles, int size) {
  return position + 1 < styles.size() ? styles[position + 1]->index : size;
}

TextStyles copy(const TextStyles& styles) {
  TextStyles out;
  out.reserve(styles.size());
  for (auto& s : styles) out.push_back(s->clone());
  return out;
}

// Keeps the rule that the first run starts at 0, on which the lookups depend.
void maybe_add_default_style(TextStyles& styles) {
  if (styles.empty() || styles.front()->index != 0) styles.insert(styles.begin(), TextStyle::default_style(0));
}

// Takes the size before the removal and shifts the style objects in place, so the caller must own
// them. Removing 4 characters at 3 from runs 0, 5 and 8 in a text of size 10 keeps run 0, restarts
// the rest of run 5 at 3 and moves run 8 to 4.
TextStyles remove_range_from_styles(int start, int length, int size, TextStyles styles) {
  if (length <= 0) return styles;
  const int end = start + length;
  // The start is looked up as trailing, so a removal beginning on a boundary belongs to the run
  // before it; that run stays and the following ones are cut.
  auto first = get_style_for_index(styles, start, size, true);
  auto last = get_style_for_index(styles, end, size, false, first.position);
  if (first.position == last.position) {
    std::size_t later = first.position + 1;
    // The run is removed whole, so the one after it, if there is one, takes its position and the
    // shift below has to begin there.
    if (start == first.start && end == first.limit) {
      styles.erase(styles.begin() + first.position);
      later = first.position;
    }
    for (std::size_t k = later; k < styles.size(); ++k) styles[k]->index -= length;
    maybe_add_default_style(styles);
    return styles;
  }
  TextStyles out;
  out.reserve(styles.size() + 1);
  // When the removal reaches the end of the text nothing is left of the last run, so no copy is
  // carried over.
  Ref<TextStyle> carried = end < size ? TextStyle::from_TextStyle(start, *last.style) : Ref<TextStyle>();
  for (auto& s : styles)
    if (s->index < start) out.push_back(s);
  if (carried) out.push_back(carried);
  // The comparison is strict because a run starting exactly at end is the carried one, already
  // added at start.
  for (auto& s : styles)
    if (s->index > end) {
      s->index -= length;
      out.push_back(s);
    }
  maybe_add_default_style(out);
  for (auto& s : out) ORVO_ASSERT(s->index >= 0, "style.index >= 0");
  return out;
}

// Gives the characters from start up to limit the value, splitting runs at both edges where needed
// and never merging neighbours. Setting 3 to 7 on runs 0 and 5 in a text of size 10 gives runs at
// 0, 3, 5 and 7, even if those at 3 and 5 now look alike. A limit past the size is accepted.
TextStyles set_attribute_on_styles(int a, const Any& value, int start, int limit, int size, TextStyles styles) {
  const std::size_t n = styles.size();
  auto run_end = [&](std::size_t i) { return get_style_limit(i, styles, size); };
  auto with_value = [&](const TextStyle& s, int at) {
    auto c = TextStyle::from_TextStyle(at, s);
    c->set_attribute(a, value);
    return c;
  };
  TextStyles out;
  // At most two runs are added, one for a split at each edge.
  out.reserve(n + 2);
  std::size_t i = 0;
  while (i < n && run_end(i) <= start) out.push_back(styles[i++]);
  // No run reaches past start, so there is nothing to style and the list goes back unchanged.
  if (i == n) return styles;
  TextStyle& r = *styles[i];
  // The whole stretch lies in one run, which becomes up to three: the part before start, the
  // styled part and a copy of the old style from limit on. Setting 3 to 6 on a single run of size
  // 10 gives runs at 0, 3 and 6.
  if (limit <= run_end(i)) {
    if (r.has_attribute_value(a, value)) return styles;
    const int r_end = run_end(i);
    if (r.index < start) out.push_back(styles[i]);
    out.push_back(with_value(r, std::max(start, r.index)));
    if (limit < r_end) out.push_back(TextStyle::from_TextStyle(limit, r));
    for (++i; i < n; ++i) out.push_back(styles[i]);
    return out;
  }
  // The first run begins before the stretch: its head stays, and its tail becomes a run of its own
  // unless it already has the value.
  if (r.index < start) {
    out.push_back(styles[i]);
    if (!r.has_attribute_value(a, value)) out.push_back(with_value(r, start));
    ++i;
  }
  for (; i < n && run_end(i) <= limit; ++i)
    out.push_back(styles[i]->has_attribute_value(a, value) ? styles[i] : with_value(*styles[i], styles[i]->index));
  // The last touched run reaches past limit. The styled copy has to be taken before the original
  // is moved to limit, since it needs the old index. A run that already had the value is not
  // split; a copy replaces it whole.
  if (i < n && styles[i]->index < limit) {
    TextStyle& last = *styles[i];
    bool had = last.has_attribute_value(a, value);
    out.push_back(with_value(last, last.index));
    if (!had) {
      last.index = limit;
      out.push_back(styles[i]);
    }
    ++i;
  }
  for (; i < n; ++i) out.push_back(styles[i]);
  return out;
}

const TextStyle& style_at(const TextStyles& styles, int index, int size) {
  return *get_style_for_index(styles, index, size, false).style;
}

// Run boundaries count as well as styles: the same look cut into a different number of runs is not
// equal.
bool equal_runs(const TextStyles& a, const TextStyles& b, bool distinguish) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i]->index != b[i]->index || !a[i]->equal(*b[i], distinguish)) return false;
  return true;
}

}  // namespace rich_runs

// ---- RichTextString -------------------------------------------------------------------------------------

namespace {

// Checks a removal of length characters at index and answers how many will go.
int checked_removal(const StringBuf& rep, int index, int length, bool error_if_missing) {
  // An index outside the text is an error in either mode, while a negative length counts as 0.
  // With 10 characters, index 8 and length 5, the answer is 2, or an error when error_if_missing
  // is set.
  const int n = static_cast<int>(rep.size());
  if (index < 0 || index > n) aref_out_of_bounds(index, n);
  if (length < 0) length = 0;
  if (length > n - index) {  // index + length could overflow
    if (error_if_missing) aref_out_of_bounds(static_cast<std::ptrdiff_t>(index) + length, n);
    length = n - index;
  }
  return length;
}

}  // namespace

RichTextStringFormatType rich_text_format_type(const String& name) {
  if (name == String("orvo-source-fragment")) return RichTextStringFormatType::orvo_source_fragment;
  if (name == String("html-fragment")) return RichTextStringFormatType::html_fragment;
  error("Unknown format-type %s", name);
}

// The styles are copied because later edits change their indexes in place, which would otherwise
// move the caller's runs too.
RichTextString::RichTextString(const String& text, const TextStyles& styles)
    : rep_(text), styles_(rich_runs::copy(styles)) {
  rich_runs::maybe_add_default_style(styles_);
}

Ref<RichTextString> RichTextString::from_string(const String& text) { return make<RichTextString>(text); }

Ref<RichTextString> RichTextString::from_runs(const std::vector<Run>& runs) {
  StringBuf text;
  TextStyles styles;
  for (const Run& r : runs) {
    // An empty run would give two styles the same start, so it is skipped: "ab", "" and "c" make
    // runs at 0 and 2. If nothing is left, the constructor supplies the default style.
    if (r.text.empty()) continue;
    const int at = static_cast<int>(text.size());
    styles.push_back(r.style ? TextStyle::from_TextStyle(at, *r.style) : TextStyle::default_style(at));
    text.append(r.text);
  }
  return make<RichTextString>(text.to_String(), styles);
}

// Shrinking goes through remove so that runs past the new end go too. Growing needs no work on the
// runs, because the last one ends at the size.
void RichTextString::set_size(int n) {
  if (n < size()) remove(n, size() - n);
  else rep_.set_size(n);
}

Ref<RichTextString> RichTextString::clone() const {
  auto c = make<RichTextString>();
  c->rep_ = rep_;
  c->styles_ = rich_runs::copy(styles_);
  return c;
}

void RichTextString::remove(int index, int length, bool error_if_missing) {
  length = checked_removal(rep_, index, length, error_if_missing);
  if (length == 0) return;
  // The runs change first, since the rule needs the size the text had before the removal.
  styles_ = rich_runs::remove_range_from_styles(index, length, size(), std::move(styles_));
  rep_.remove(index, length);
}

// A length of 0 gives null, before start is even checked, while a negative or too large length
// means the rest of the text. Asking from start equal to the size gives an empty text rather than
// null.
Ref<RichTextString> RichTextString::rich_substr(int start, int length) const {
  if (length == 0) return nullptr;
  if (start < 0 || start > size()) aref_out_of_bounds(start, size());
  if (length < 0 || length > size() - start) length = size() - start;
  auto c = clone();
  // The tail goes before the head, so that start still points at the right character. For 3
  // characters at 2 out of 10, this removes 5 at index 5, then 2 at index 0.
  c->remove(start + length, c->size() - (start + length));
  c->remove(0, start);
  return c;
}

void RichTextString::set_attribute(const String& key, const Any& value, int start, std::optional<int> limit_) {
  // Looked up before the range test, so an unknown key raises an error even when the range is
  // empty.
  const int a = TextStyle::attribute_of(key);
  // Only an omitted limit means the end; any other limit at or before start changes nothing.
  const int limit = limit_.value_or(size());
  if (limit <= start || start >= size()) return;
  styles_ = rich_runs::set_attribute_on_styles(a, value, start, limit, size(), std::move(styles_));
}

std::ptrdiff_t RichTextString::find(char16_t c, bool ignore_case, SearchDirection dir, std::ptrdiff_t start) const {
  return to_String().find(c, ignore_case, dir, start);
}

int RichTextString::get_run_limit(int index) const {
  return rich_runs::get_style_for_index(styles_, index, size(), false).limit;
}

bool RichTextString::equal(const RichTextString& other, bool distinguish) const {
  return rep_ == other.rep_ && rich_runs::equal_runs(styles_, other.styles_, distinguish);
}

bool RichTextString::equals(const Object& other) const {
  auto* o = dynamic_cast<const RichTextString*>(&other);
  return o && equal(*o, true);
}

// The state counts through all attributes of all runs: run number times attribute_count, plus
// attribute number. With 7 attributes, state 9 is run 1, attribute 2. Unset ones are skipped, and
// the state returned is the one to resume from. After the last run the key comes back empty, with
// a start and limit of 0.
RichTextString::AttributeStep RichTextString::iterate_attribute_values(int state) const {
  for (int s = state;; ++s) {
    std::size_t run = static_cast<std::size_t>(s / TextStyle::attribute_count);
    int a = s % TextStyle::attribute_count;
    if (run >= styles_.size()) return {s, String(), Any(), 0, 0};
    const TextStyle& st = *styles_[run];
    if (st.is_set(a))
      return {s + 1, TextStyle::key_name(a), st.get_attribute(a, false), st.index,
              rich_runs::get_style_limit(run, styles_, size())};
  }
}

// ---- Writers ----------------------------------------------------------------------------------------------

namespace {

// The shortest decimal, up to 17 digits, that reads back as the same size.
std::string points_text(Distance d) {
  char buf[40];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d.points());
    // Compared in metres, the stored unit, after the same conversion from points that a reader of
    // the number would make.
    if (Distance::pt(std::strtod(buf, nullptr)).metres == d.metres) break;
  }
  return buf;
}

std::string hex_color(const FillPattern& c) {
  // Room for the number sign, six digits and the closing NUL.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.red(), c.green(), c.blue());
  return buf;
}

void put(StringBuf& out, const char* ascii) { out.append_utf8(ascii); }
void put(StringBuf& out, const std::string& s) { out.append_utf8(s); }

// A quoted source value: quote, backslash and the structural characters get a backslash.
void put_source_string(StringBuf& out, const String& s) {
  out.append(u'"');
  for (char16_t c : s.view()) {
    if (c == u'"' || c == u'\\' || c == u'{' || c == u'}' || c == u'|') out.append(u'\\');
    out.append(c);
  }
  out.append(u'"');
}

// Text passes newline_as_br so that line breaks show; attribute values do not, since an element
// cannot stand inside an attribute.
void put_html_escaped(StringBuf& out, std::u16string_view s, bool newline_as_br) {
  for (char16_t c : s) {
    switch (c) {
      case u'<': out.append(u"&lt;"); break;
      case u'>': out.append(u"&gt;"); break;
      case u'&': out.append(u"&amp;"); break;
      case u'"': out.append(u"&quot;"); break;
      // HTML has no way to carry a NUL, not even as a reference: the replacement character stands for it.
      case u'\0': out.append(u'\uFFFD'); break;
      case u'\n': if (newline_as_br) { out.append(u"<br>"); break; } [[fallthrough]];
      default: out.append(c);
    }
  }
}

// A family in a CSS declaration: plain names as they are, anything else as a CSS string, so that it cannot
// end the declaration or the attribute.
void put_css_family(StringBuf& out, const String& family) {
  // An empty family is not plain and is written as an empty CSS string, so the declaration still
  // has a value. Commas count as plain, which keeps a list of families a list.
  bool plain = !family.empty();
  for (char16_t c : family.view())
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ' ||
          c == u'-' || c == u'_' || c == u',' || c > 0x7F))
      plain = false;
  if (plain) {
    put_html_escaped(out, family.view(), false);
    return;
  }
  std::u16string css = u"'";
  for (char16_t c : family.view()) {
    if (c == u'\'' || c == u'\\') css.push_back(u'\\');
    if (c == u'\n' || c == u'\r' || c == u'\f') {  // not allowed in a CSS string, even escaped
      // The space ends the hexadecimal escape; without it, a following letter such as "b" would be
      // read as another digit of the code.
      css += c == u'\n' ? u"\\a " : c == u'\r' ? u"\\d " : u"\\c ";
      continue;
    }
    css.push_back(c);
  }
  css.push_back(u'\'');
  // The CSS string stands inside a style attribute in double quotes, so it needs HTML escaping on
  // top of the CSS escaping.
  put_html_escaped(out, css, false);
}

bool is_collapsible(char16_t c) { return c == u' ' || (c >= 9 && c <= 14); }

// The run text of a source fragment. Structural characters get a backslash; "=" too until the first
// space, so the text cannot read as a keyword; a newline is {br}; a space the reader would collapse or drop
// (first, after a space or newline, trailing) is escaped; other characters the reader collapses (tab and
// the controls 11 to 14) and the no-break space, which it turns into a space, are escaped so that they
// stand for themselves.
void escapify_orvo_source(StringBuf& out, std::u16string_view text) {
  // No position is found when the run is empty or all spaces; in the second case each space has to
  // be escaped.
  std::size_t last_non_space = text.find_last_not_of(u' ');
  bool space_written = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'{': case u'}': case u'|': case u'\\':
        out.append(u'\\');
        out.append(c);
        break;
      case u'=':
        // Once a space is written, an equals sign can stay bare: "x=1 y=2" gets a backslash before
        // the first one only.
        if (!space_written) out.append(u'\\');
        out.append(c);
        break;
      case u'\n':
        out.append(u"{br}");
        break;
      case u' ': {
        // For "a", two spaces, "b" and a final space, the first space stays bare, while the second
        // and the final one get a backslash.
        bool escape = i == 0 || text[i - 1] == u' ' || text[i - 1] == u'\n' || last_non_space == std::u16string_view::npos ||
                      i > last_non_space;
        if (escape) out.append(u'\\');
        out.append(c);
        space_written = true;
        break;
      }
      default:
        if (is_collapsible(c) || c == 0xA0) out.append(u'\\');
        out.append(c);
    }
  }
}

}  // namespace

// Appends to out and answers an empty string when out is given; otherwise it answers the text
// written. Empty text writes nothing at all, not even the outer paragraph. With distinguish only
// set attributes are written, as in {paragraph {text font-size=10pt, hi}}; without it every
// attribute is, with its effective value.
String RichTextString::publish(RichTextStringFormatType format, StringBuf* out, bool distinguish) const {
  if (empty()) return String();
  StringBuf local;
  StringBuf& o = out ? *out : local;
  const bool source = format == RichTextStringFormatType::orvo_source_fragment;
  put(o, source ? "{paragraph " : "<p>");
  // An attribute written as name=value, in a source fragment (quoted when it is text), as name: value; in CSS.
  auto attribute = [&](const char* name, const std::string& value, bool text_value) {
    if (source) put(o, std::string(name) + "=" + (text_value ? "\"" + value + "\"" : value) + ", ");
    else put(o, std::string(name) + ": " + value + "; ");
  };
  // Must outlive the loop, because the run views below point into it.
  const String text = to_String();
  for (std::size_t r = 0; r < styles_.size(); ++r) {
    const TextStyle& s = *styles_[r];
    // Start and limit are held inside the text and in order, so the view below cannot begin past
    // the end or get a negative length, even if a style index lies outside the text.
    const int start = std::clamp(s.index, 0, size());
    const int limit = std::clamp(rich_runs::get_style_limit(r, styles_, size()), start, size());
    auto shown = [&](int a) { return !distinguish || s.is_set(a); };
    const std::u16string_view run = text.view().substr(start, limit - start);
    put(o, source ? "{text " : "<span style=\"");
    if (shown(TextStyle::font_family)) {
      put(o, source ? "font-family=" : "font-family: ");
      if (source) put_source_string(o, s.effective_font_family());
      else put_css_family(o, s.effective_font_family());
      put(o, source ? ", " : "; ");
    }
    if (shown(TextStyle::font_size)) attribute("font-size", points_text(s.effective_font_size()) + "pt", false);
    if (shown(TextStyle::font_weight)) attribute("font-weight", font_weight_name(s.effective_font_weight()).to_utf8(), true);
    if (shown(TextStyle::font_style)) attribute("font-style", font_style_name(s.effective_font_style()).to_utf8(), true);
    if (shown(TextStyle::color)) attribute("color", hex_color(*s.effective_color()), true);
    const bool u = s.effective_text_underline(), l = s.effective_text_line_through();
    if (source) {
      if (shown(TextStyle::text_underline)) attribute("text-underline?", u ? "true" : "false", false);
      if (shown(TextStyle::text_line_through)) attribute("text-line-through?", l ? "true" : "false", false);
      escapify_orvo_source(o, run);
      put(o, "}");
    } else {
      // CSS has one property for both lines, so it is written when either attribute is set and
      // always states both. With underline set and line-through unset, the effective line-through
      // still takes part in the value.
      if (!distinguish || s.is_set(TextStyle::text_underline) || s.is_set(TextStyle::text_line_through))
        put(o, std::string("text-decoration: ") +
                   (u && l ? "underline line-through" : u ? "underline" : l ? "line-through" : "none") + ";");
      put(o, "\">");
      put_html_escaped(o, run, true);
      put(o, "</span>");
    }
  }
  put(o, source ? "}" : "</p>");
  return out ? String() : local.to_String();
}

// ---- Reader -----------------------------------------------------------------------------------------------

namespace {

// Walks the parsed items once, adding characters to text_ and a run to styles_ where the style
// changes. Nested expressions inherit the style around them and give it back when they end.
// Nothing is reset between reads, so one reader serves one fragment.
class FragmentReader {
public:
  std::pair<Ref<RichTextString>, bool> read(const String& fragment) {
    auto items = parse_orvo_source(fragment);
    Ref<TextStyle> base = TextStyle::default_style(0);
    // The base style goes in before any item is read, because apply looks at the last style
    // without testing for an empty list.
    styles_.push_back(base);
    read_items(items, base);
    // A style restored at the very end covers no characters and is dropped, unless it is the only
    // one, which an empty text still needs.
    if (styles_.size() > 1 && styles_.back()->index == static_cast<int>(text_.size())) styles_.pop_back();
    return {make<RichTextString>(text_.to_String(), styles_), possible_error_};
  }

private:
  void read_items(const std::vector<SourceItem>& items, const Ref<TextStyle>& current) {
    for (const auto& item : items) {
      switch (item.kind) {
        case SourceItem::Kind::comment: break;  // the text around it stays one piece
        case SourceItem::Kind::text: append_text(item); break;
        case SourceItem::Kind::expression:
          // Ends the piece before the style changes, so that a pending space is written under the
          // outer style and apply sees the final text size.
          end_piece();
          if (item.head == String("br")) {
            text_.append(u'\n');
          } else {
            auto style = styled(item, *current);
            apply(style);
            read_items(item.arguments, style);
            end_piece();
            // Goes back to the outer style through a copy: apply sets the index in place, and
            // current may already be a run in styles_, which would then move. The 0 is overwritten
            // there.
            apply(TextStyle::from_TextStyle(0, *current));
          }
          break;
      }
    }
    end_piece();
  }

  // White space not escaped collapses to one space and is dropped at the start of a piece; an unescaped
  // no-break space becomes a space. Escaped characters stand for themselves.
  void append_text(const SourceItem& item) {
    for (std::size_t i = 0; i < item.text.size(); ++i) {
      char16_t c = item.text[i];
      // White space is only remembered here and written with the next character or at the end of
      // the piece. That is how a run of spaces becomes one, even when a comment splits it: "a",
      // spaces, a comment, spaces and "b" read as "a b".
      if (!item.literal[i] && (is_collapsible(c) || c == 0xA0)) {
        in_space_ = true;
        continue;
      }
      if (in_space_ && !at_start_) text_.append(u' ');
      in_space_ = false;
      at_start_ = false;
      text_.append(c);
    }
  }

  void end_piece() {
    // A space at the end of a piece is kept, as it separates the text from the expression that
    // follows. A piece of nothing but unescaped white space leaves no text.
    if (in_space_ && !at_start_) text_.append(u' ');
    in_space_ = false;
    at_start_ = true;
  }

  Ref<TextStyle> styled(const SourceItem& item, const TextStyle& current) {
    // All attributes of the copy are set, so text inside an expression carries explicit values
    // even for those its keywords leave out.
    auto style = current.clone_with_defaults();
    // An expression with another head is still read for its keywords and content; only the flag
    // returned with the text records it.
    if (item.head != String("text")) possible_error_ = true;
    for (const auto& kw : item.keywords) {
      auto a = TextStyle::find_attribute(kw.name);
      if (!a) {
        possible_error_ = true;
        continue;
      }
      try {
        style->set_attribute(*a, kw.value);
      } catch (const CastException&) {
        // The conversion failed before anything was stored, so the attribute keeps its inherited
        // value and the remaining keywords are still read.
        possible_error_ = true;
      }
    }
    return style;
  }

  // A style starting where the last one starts replaces it, since that one would cover no
  // characters. One that equals the last adds no run, so the text before and after a nested
  // expression without effect stays in one run.
  void apply(Ref<TextStyle> style) {
    style->index = static_cast<int>(text_.size());
    if (styles_.back()->index == style->index) styles_.back() = style;
    else if (!styles_.back()->equal(*style)) styles_.push_back(style);
  }

  StringBuf text_;
  TextStyles styles_;
  bool possible_error_ = false;
  bool in_space_ = false, at_start_ = true;  // the text piece being read
};

}  // namespace

std::pair<Ref<RichTextString>, bool> RichTextString::create_from_orvo_source_fragment(const String& text) {
  return FragmentReader().read(text);
}

// ---- RichTextStringDataModel ------------------------------------------------------------------------------

namespace {

using RunPairs = std::vector<std::pair<Ref<TextStyle>, int>>;

// Copies of a rich text's styles as runs over size characters: a default style at 0 when the first does
// not begin there, and every start held between the one before it and the size.
RunPairs run_pairs(const TextStyles& styles, int size) {
  // Starts are settled first and turned into lengths at the end, because a run's length depends on
  // the start after it. Styles at 0 and 4 over 3 characters get starts 0 and 3, hence lengths 3
  // and 0, so the lengths always add up to the size.
  RunPairs out;
  std::vector<int> starts;
  out.reserve(styles.size() + 1);
  starts.reserve(styles.size() + 1);
  if (styles.empty() || styles.front()->index != 0) {
    out.emplace_back(TextStyle::default_style(0), 0);
    starts.push_back(0);
  }
  for (auto& s : styles) {
    starts.push_back(std::clamp(s->index, starts.empty() ? 0 : starts.back(), size));
    out.emplace_back(s->clone(), 0);
  }
  for (std::size_t k = 0; k < out.size(); ++k) out[k].second = (k + 1 < out.size() ? starts[k + 1] : size) - starts[k];
  return out;
}

}  // namespace

RichTextStringDataModel::RichTextStringDataModel(const RichTextString& text) {
  // The text is set first, because size() in the next line has to be that of the new text.
  rep_ = text.rep();
  runs_.assign(run_pairs(text.styles(), size()));
}

void RichTextStringDataModel::init(Args& args) {
  auto& pos = args.positional();
  if (!pos.empty()) {
    if (auto* r = pos.front().as<RichTextString>()) {
      rep_ = r->rep();
      runs_.assign(run_pairs(r->styles(), size()));
    } else {
      rep_ = StringBuf(pos.front().as_string());
      runs_.add_length(0, size());  // the one default run covers the text
    }
    drop_caches();
    // The text argument is used up here, so that the base class sees only the remaining arguments.
    pos.erase(pos.begin());
  }
  StringDataModel::init(args);
}

// Has to run on every change to runs or text; otherwise to_RichTextString and styles() would go on
// answering the old state.
void RichTextStringDataModel::drop_rich_caches() {
  ++edits_;
  cached_distinguished_ = nullptr;
  cached_undistinguished_ = nullptr;
  styles_view_valid_ = false;
}

void RichTextStringDataModel::drop_caches() {
  drop_cached_string();
  drop_rich_caches();
}

// Builds a flat list from the tree on first use after a change. The edits below do not keep the
// index inside a tree style current; it is written here from the run's real start. The list shares
// its style objects with the tree, and the reference holds this state only until the next edit.
const TextStyles& RichTextStringDataModel::styles() const {
  if (!styles_view_valid_) {
    styles_view_.clear();
    styles_view_.reserve(runs_.count());
    runs_.for_each_from(0, [&](const StyleRunTree::Run& r) {
      r.style->index = r.start;
      styles_view_.emplace_back(r.style);
      return true;
    });
    styles_view_valid_ = true;
  }
  return styles_view_;
}

// Every style beginning at or after index (after index + 1 at a paragraph start) moves by the text's size:
// the run holding the character before that point grows.
void RichTextStringDataModel::splice(const String& text, int index) {
  if (index < 0 || index > size()) aref_out_of_bounds(index, size());
  drop_caches();
  // Read before the text changes. Inserted text normally joins the run of the character before it,
  // but at the start of a paragraph that of the character after it. In "ab", newline, "cd" with
  // runs at 0 and 3, text inserted at 3 takes the second run's style.
  const bool paragraph_start = index == 0 || rep_[index - 1] == u'\n';
  const int n = static_cast<int>(text.size());
  if (n > 0) runs_.grow_at(paragraph_start ? index : index - 1, n);
  rep_.insert(index, text);
  notify_observers(Any(make<StringSpliceMessage>(index, n)));
}

void RichTextStringDataModel::remove(int index, int length, bool error_if_missing) {
  length = checked_removal(rep_, index, length, error_if_missing);
  // The message needs the removed text, plain and styled, so both are copied before anything is
  // cut. A removal of length 0 still sends a message, with null as its styled text.
  auto message = make<StringRemoveMessage>(index, length, rep_.substr(index, length));
  message->removed_styled = rich_substr(index, length);
  drop_caches();
  // Runs go before text, because the removal rule compares the end with the old size.
  remove_from_runs(index, length);
  if (length > 0) rep_.remove(index, length);
  notify_observers(Any(std::move(message)));
}

// The removal rule on the tree, before the text changes: within one run, that run shrinks (or goes, when
// the removal is exactly that run); across runs, the run of start keeps what lies before start, the runs up
// to the one holding the end go, and a copy of that last one carries the rest of it.
void RichTextStringDataModel::remove_from_runs(int start, int length) {
  if (length <= 0) return;
  const int end = start + length;
  if (start == 0 && end == size()) {  // every run goes, one by one or at once
    runs_.clear();
    // The tree must never stay empty, since lookups expect a run, so empty text gets a default run
    // of length 0.
    runs_.insert(0, TextStyle::default_style(0), 0);
    return;
  }
  // Looks up the character before start, so a removal beginning on a boundary counts as touching
  // the run before it, as in the vector version.
  const StyleRunTree::Run first = runs_.find(start - 1);
  // The run holding the end is the first one unless the end reaches that run's limit (and a run follows).
  const bool within = end < first.limit() || first.position + 1 == runs_.count();
  const StyleRunTree::Run last = within ? first : runs_.find(end);
  if (first.position == last.position) {
    if (start == first.start && end == first.limit()) runs_.erase(first.position);
    else runs_.grow_at(start - 1, -length);
  } else {
    std::size_t from = first.position;
    // Shortens the first run to end at start and moves from past it, so the erasing below spares
    // it. Removing 3 to 7 from runs of lengths 5, 3 and 2 leaves lengths 3, 1 and 2, the middle
    // one being the carried copy.
    if (first.start < start) runs_.add_length(from++, start - first.limit());
    // Copied before the erasing loop, which takes the last run out of the tree.
    Ref<TextStyle> carried = end < size() ? TextStyle::from_TextStyle(start, *last.style) : Ref<TextStyle>();
    // Erases at the same position each time, because the following runs move down by one.
    for (std::size_t k = from; k <= last.position; ++k) runs_.erase(from);
    if (carried) runs_.insert(from, std::move(carried), last.limit() - end);
  }
  if (runs_.empty()) runs_.insert(0, TextStyle::default_style(0), 0);
}

// Puts styled text in with its own runs. It plans the pieces that replace the run before the
// insertion point, then applies them to the tree in one pass. Bold "xy" put at 2 into a plain
// "abcd" gives pieces at 0, 2 and 4, each of length 2.
void RichTextStringDataModel::splice_rich_string(int index, const RichTextString& r) {
  if (index < 0 || index > size()) aref_out_of_bounds(index, size());
  const int n = r.size();
  if (n == 0) {  // nothing to style: runs stay as they are
    notify_observers(Any(make<StringSpliceMessage>(index, 0)));
    return;
  }
  drop_caches();
  const bool was_empty = rep_.empty();
  TextStyles one;
  if (r.styles().empty()) one.push_back(TextStyle::default_style(0));
  const TextStyles& rs = one.empty() ? r.styles() : one;
  // The run before the insertion, on the runs as they were.
  const StyleRunTree::Run found = runs_.find(index - 1);
  // Holds the style itself, since the run it comes from may be given another style before this one
  // is last used.
  const Ref<TextStyle> s(found.style);
  const int limit = found.limit();
  const std::size_t p = found.position;
  // What takes the place of that run: itself (unless the insertion at 0 replaces it), the inserted runs,
  // and a copy of it after them when the insertion lies inside it.
  struct Piece {
    Ref<TextStyle> style;
    int start;
  };
  std::vector<Piece> pieces;
  pieces.reserve(rs.size() + 2);
  const TextStyle* last_inserted = nullptr;
  // Inserted text that begins in the same style simply lengthens the run before it. Otherwise that
  // run ends at index, or is left out when the insertion is at 0 and would leave it no characters.
  if (rs.front()->equal(*s)) {
    pieces.push_back({s, found.start});
  } else {
    if (index != 0) pieces.push_back({s, found.start});
    pieces.push_back({TextStyle::from_TextStyle(index, *rs.front()), index});
    last_inserted = rs.front().get();
  }
  for (std::size_t k = 1, at = 0; k < rs.size(); ++k) {
    // Each start is held between the one before it and the inserted size, so no piece gets a
    // negative length even if the indexes are out of order.
    at = static_cast<std::size_t>(std::clamp(rs[k]->index, static_cast<int>(at), n));
    pieces.push_back({TextStyle::from_TextStyle(index + static_cast<int>(at), *rs[k]), index + static_cast<int>(at)});
    last_inserted = rs[k].get();
  }
  // Text left over from the split run needs its old style back. If the last inserted style already
  // equals it, that piece simply covers the rest, and an empty model has no rest.
  if (index < limit && !was_empty && !rs.back()->equal(*s)) {
    pieces.push_back({TextStyle::from_TextStyle(index + n, *s), index + n});
    last_inserted = s.get();
  }
  // At the run's end, a following run equal to what now precedes it merges into it.
  bool merge_next = false;
  StyleRunTree::Run next;
  if (index == limit && p + 1 < runs_.count()) {
    next = runs_.at(p + 1);
    // Compares the next run with what will really stand before it: the last inserted style, or the
    // old run when the inserted text only lengthened it.
    merge_next = (last_inserted ? *last_inserted : *s).equal(*next.style);
  }
  const int end = (merge_next ? next.limit() : limit) + n;
  rep_.insert(index, r.rep().to_String());
  // Done before the insertions, while the next run is still at p + 1.
  if (merge_next) runs_.erase(p + 1);
  for (std::size_t j = 0; j < pieces.size(); ++j) {
    const int length = (j + 1 < pieces.size() ? pieces[j + 1].start : end) - pieces[j].start;
    if (j == 0) {
      runs_.set_style(p, pieces[0].style);
      // The first piece reuses the run at p, so only the difference from its old length is added;
      // the other pieces are new runs after it.
      runs_.add_length(p, length - found.length);
    } else {
      runs_.insert(p + j, pieces[j].style, length);
    }
  }
  notify_observers(Any(make<StringSpliceMessage>(index, n)));
}

void RichTextStringDataModel::set_rich_text_contents(const RichTextString& r) {
  clear();
  drop_caches();
  rep_.insert(0, r.rep().to_String());
  // The lengths come from r alone, so they fit only because clear() has emptied the model first.
  runs_.assign(run_pairs(r.styles(), r.size()));
  notify_observers(Any(make<StringSpliceMessage>(0, r.size())));
}

void RichTextStringDataModel::set_attribute(const String& key, const Any& value, int start,
                                            std::optional<int> limit_) {
  const int a = TextStyle::attribute_of(key);
  // Only an omitted limit means the end; any other limit at or before start changes nothing.
  const int limit = limit_.value_or(size());
  if (limit <= start || start >= size()) return;
  // Convert first, so that a value of the wrong type changes nothing.
  make<TextStyle>()->set_attribute(a, value);
  // Taken before the runs change, so that observers get the stretch as it was. The length is held
  // to the text here, while the message reports limit as the caller gave it.
  auto before = rich_substr(start, std::min(limit, size()) - start);
  // The characters stay the same, so the cached plain string remains valid and only the styled
  // caches go.
  drop_rich_caches();
  set_attribute_on_runs(a, value, start, limit);
  notify_observers(Any(make<SetAttributeMessage>(key, value, start, limit, std::move(before))));
}

// The attribute rule on the tree: the run holding start is split at start unless it has the value, the runs
// inside take the value where they lack it, and one reaching past limit is split there unless it had the
// value. Nothing merges.
void RichTextStringDataModel::set_attribute_on_runs(int a, const Any& value, int start, int limit) {
  auto with_value = [&](const TextStyle& s) {
    // The index is 0 because a run's place in the tree follows from the lengths before it;
    // styles() fills in the real one.
    auto c = TextStyle::from_TextStyle(0, s);
    c->set_attribute(a, value);
    return c;
  };
  const StyleRunTree::Run r = runs_.find(start);
  // Keeps the old style at hand after set_style has replaced it in the tree, as the part past
  // limit is copied from it.
  const Ref<TextStyle> original(r.style);
  const int r_end = r.limit();
  std::size_t at = r.position;
  if (limit <= r_end) {  // inside one run
    if (original->has_attribute_value(a, value)) return;
    if (r.start < start) {
      // Setting 3 to 6 in a run of 10 first cuts it to 3, then inserts 3 characters with the
      // value, and below 4 more in the old style.
      runs_.add_length(at, start - r_end);
      runs_.insert(++at, with_value(*original), limit - start);
    } else {
      runs_.set_style(at, with_value(*original));
      runs_.add_length(at, limit - r_end);
    }
    if (limit < r_end) runs_.insert(at + 1, TextStyle::from_TextStyle(0, *original), r_end - limit);
    return;
  }
  if (r.start < start) {
    if (!original->has_attribute_value(a, value)) {
      runs_.add_length(at, start - r_end);
      runs_.insert(++at, with_value(*original), r_end - start);
    }
    ++at;
  }
  // Changes are collected during the walk and applied after it, so the tree is not altered while
  // it is being read. Replacing a style moves no run, so the saved positions stay good.
  std::vector<std::pair<std::size_t, Ref<TextStyle>>> replaced;
  StyleRunTree::Run straddling;
  bool straddles = false;
  runs_.for_each_from(at, [&](const StyleRunTree::Run& q) {
    if (q.limit() <= limit) {
      if (!q.style->has_attribute_value(a, value)) replaced.emplace_back(q.position, with_value(*q.style));
      return true;
    }
    // A run starting exactly at limit lies outside the stretch and only ends the walk.
    straddles = q.start < limit;
    straddling = q;
    return false;
  });
  for (auto& [position, style] : replaced) runs_.set_style(position, std::move(style));
  if (!straddles) return;
  const Ref<TextStyle> last(straddling.style);
  if (last->has_attribute_value(a, value)) {
    runs_.set_style(straddling.position, with_value(*last));
  } else {
    // The styled part goes in front, which moves the old run up one position, where it loses the
    // same number of characters. With limit 7 and a run from 5 to 10, this gives lengths 2 and 3.
    runs_.insert(straddling.position, with_value(*last), limit - straddling.start);
    runs_.add_length(straddling.position + 1, straddling.start - limit);
  }
}

// Answers the value in the first run of the stretch and whether every later run beginning before
// limit has the same one. With distinguish an unset attribute counts as a value of its own;
// without it, its effective value is compared.
std::pair<Any, bool> RichTextStringDataModel::get_attribute(const String& key, int start,
                                                            std::optional<int> limit_, bool distinguish) const {
  const int a = TextStyle::attribute_of(key);
  const int limit = limit_.value_or(size());
  // An empty range has no character of its own, so it asks the run that text inserted there would
  // join: the one before, except at the start of a paragraph.
  const bool trailing = start == limit && (start == 0 || rep_[start - 1] != u'\n');
  const StyleRunTree::Run found = runs_.find(trailing ? start - 1 : start);
  Any value = found.style->get_attribute(a, !distinguish);
  bool uniform = true;
  runs_.for_each_from(found.position + 1, [&](const StyleRunTree::Run& r) {
    if (r.start >= limit) return false;
    uniform = r.style->get_attribute(a, !distinguish).equals(value);
    return uniform;
  });
  return {value, uniform};
}

Ref<RichTextString> RichTextStringDataModel::to_RichTextString(bool distinguish) const {
  // Each mode has its own cache. The cached object itself is handed out, so callers share it until
  // an edit drops it, and a change made to it would show up in later answers.
  auto& cache = distinguish ? cached_distinguished_ : cached_undistinguished_;
  if (!cache) {
    auto r = make<RichTextString>();
    r->rep() = rep_;
    TextStyles copies;
    copies.reserve(runs_.count());
    runs_.for_each_from(0, [&](const StyleRunTree::Run& run) {
      // Without distinguish every attribute in the result is explicit, so it no longer tells which
      // ones were unset in the model.
      auto c = distinguish ? run.style->clone() : run.style->clone_with_defaults();
      c->index = run.start;
      copies.push_back(std::move(c));
      return true;
    });
    r->mutable_styles() = std::move(copies);
    cache = r;
  }
  return cache;
}

// Copies just the characters and runs it needs, without building the whole rich text first. A
// length of 0 gives null; a negative or too large one means the rest.
Ref<RichTextString> RichTextStringDataModel::rich_substr(int start, int length, bool distinguish) const {
  if (length == 0) return nullptr;
  const int n = size();
  if (start < 0 || start > n) aref_out_of_bounds(start, n);
  if (length < 0 || length > n - start) length = n - start;
  auto copy = [&](const TextStyle& s, int at) {
    auto c = distinguish ? s.clone() : s.clone_with_defaults();
    c->index = at;
    return c;
  };
  auto r = make<RichTextString>();
  TextStyles& out = r->mutable_styles();
  // The runs are added one by one below, so any style the new text came with has to go first.
  out.clear();
  if (length == 0) {
    // Nothing left after start: an empty text keeps its one style, any other ends in the default one.
    out.push_back(n == 0 ? copy(*runs_.at(0).style, 0) : TextStyle::default_style(0));
    return r;
  }
  r->rep().append(rep_, static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  // The run holding start, then every run beginning before the stretch's end.
  const StyleRunTree::Run first = runs_.find(start);
  // The first run may begin before start, so it is placed at 0; later ones move down by start.
  // Taking 5 characters at 2 from runs 0, 4 and 9 gives runs at 0 and 2.
  out.push_back(copy(*first.style, 0));
  const int end = start + length;
  runs_.for_each_from(first.position + 1, [&](const StyleRunTree::Run& run) {
    if (run.start >= end) return false;
    out.push_back(copy(*run.style, run.start - start));
    return true;
  });
  return r;
}

bool RichTextStringDataModel::equal_to_value(const RichTextString& text, bool distinguish) const {
  const TextStyles& other = text.styles();
  // Equal counts are needed before the walk, because each tree position is used as an index into
  // the other list.
  if (!(rep_ == text.rep()) || other.size() != runs_.count()) return false;
  bool same = true;
  runs_.for_each_from(0, [&](const StyleRunTree::Run& r) {
    const TextStyle& o = *other[r.position];
    same = o.index == r.start && r.style->equal(o, distinguish);
    return same;
  });
  return same;
}

// ---- RichTextStringDataModelWritableRange -----------------------------------------------------------------

namespace {
void check_rich_model(const Object* model) {
  ORVO_ASSERT(dynamic_cast<const RichTextStringDataModel*>(model), "data-model isa RichTextStringDataModel");
}
}  // namespace

void RichTextStringDataModelWritableRange::init(Args& args) {
  auto& pos = args.positional();
  // Checked before the base class takes the model, since rich_model() later casts without a test.
  check_rich_model(pos.empty() ? nullptr : pos.front().object());
  StringDataModelWritableRange::init(args);
}

Ref<RichTextStringDataModelWritableRange> RichTextStringDataModelWritableRange::create(
    const Ref<StringDataModel>& model, int anchor, int point) {
  // A model that is null or not rich stops here, before a range is made over it.
  check_rich_model(model.get());
  return create_as<RichTextStringDataModelWritableRange>(model, anchor, point);
}

Ref<RichTextStringDataModelWritableRange> RichTextStringDataModelWritableRange::from_Range(const StringDataModelRange& r) {
  return create(r.data_model(), r.anchor(), r.point());
}

RichTextStringDataModel& RichTextStringDataModelWritableRange::rich_model() const {
  return static_cast<RichTextStringDataModel&>(*model_);
}

std::pair<Any, bool> RichTextStringDataModelWritableRange::get_attribute(const String& key, bool distinguish) const {
  // Answers no value and not uniform for an empty key, where the model would raise an unknown
  // attribute error.
  if (key.empty()) return {Any(), false};
  return rich_model().get_attribute(key, start(), end(), distinguish);
}

// An empty range changes nothing and sends no message, because the model ignores a limit at or
// before start.
void RichTextStringDataModelWritableRange::set_attribute(const String& key, const Any& value) {
  rich_model().set_attribute(key, value, start(), end());
}

// Attributes are applied in order with a message for each that takes effect, so the later of two
// equal keys wins. If one raises an error, those before it stay applied.
void RichTextStringDataModelWritableRange::set_attributes(const std::vector<std::pair<String, Any>>& attributes) {
  for (auto& [key, value] : attributes) set_attribute(key, value);
}

void RichTextStringDataModelWritableRange::splice_rich_substring_at_point(const RichTextString& text, int start,
                                                                          int length) {
  // A length of 0 gives no substring, so nothing is inserted and no message is sent; a negative
  // length inserts everything from start on.
  if (auto sub = text.rich_substr(start, length)) rich_model().splice_rich_string(point_, *sub);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RichTextStringDataModel);

}  // namespace orvo
