#include "platform/xml-sax/SAXParser.h"

#include <expat.h>

#include <algorithm>
#include <deque>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/core/Message.h"
#include "platform/core/Url.h"

namespace orvo {

namespace {
// Expat's advised separator: it cannot occur in a name.
constexpr XML_Char name_separator = '\n';

struct Name { String uri, local_name, qname; };

// Expat hands names as "uri\nlocal\nprefix", "uri\nlocal" (default namespace) or "local".
Name split_name(const XML_Char* raw) {
  std::string_view s(raw);
  std::size_t first = s.find(name_separator);
  if (first == std::string_view::npos) {
    String local(s);
    return {String(), local, local};
  }
  std::string_view uri = s.substr(0, first);
  std::string_view rest = s.substr(first + 1);
  std::size_t second = rest.find(name_separator);
  if (second == std::string_view::npos) {
    String local(rest);
    return {String(uri), local, local};
  }
  std::string_view local = rest.substr(0, second);
  std::string_view prefix = rest.substr(second + 1);
  std::string qname;
  qname.reserve(prefix.size() + 1 + local.size());
  qname.append(prefix).append(1, ':').append(local);
  return {String(uri), String(local), String(qname)};
}
// Names met in one parse, split once: a document repeats a few names many times, so a short list
// searched in order beats hashing each name.
class NameCache {
public:
  // Valid until the next call.
  const Name& get(const XML_Char* raw) {
    std::string_view key(raw);
    for (auto& [k, name] : names_)
      if (k == key) return name;
    if (names_.size() >= limit) {  // a document of ever new names costs what splitting costs, no more
      spare_ = split_name(raw);
      return spare_;
    }
    names_.emplace_back(std::string(key), split_name(raw));
    return names_.back().second;
  }

private:
  static constexpr std::size_t limit = 32;
  std::deque<std::pair<std::string, Name>> names_;  // entries stay where they are as more arrive
  Name spare_;
};

// Appends expat's UTF-8 text (well-formed by then) to out as UTF-16, without a temporary.
void append_utf16(std::u16string& out, std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {  // a run of ASCII widens in one pass
      std::size_t end = i + 1;
      while (end < n && static_cast<unsigned char>(s[end]) < 0x80) ++end;
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<unsigned char>(s[k]);
      i = end;
      continue;
    }
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (c < 0xC0 || i + len > n) {  // not expected from expat: the rest as the core decodes it
      out += utf8_to_utf16(s.substr(i));
      return;
    }
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
}
}  // namespace

const Attributes::Attribute& Attributes::at(int i) const {
  if (i < 0 || i >= length()) aref_out_of_bounds(i, length());
  return items_[static_cast<std::size_t>(i)];
}

InputSource InputSource::from_bytes(std::string bytes, String system_id) {
  InputSource source(std::move(system_id));
  source.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  return source;
}

// One parse: the expat parser, the locator it answers, and the exception a handler raised.
class SAXParser::Run : public Locator {
public:
  Run(SAXParser& owner, const InputSource& source) : owner_(owner), source_(source) {
    parser_ = XML_ParserCreateNS(nullptr, name_separator);
    if (!parser_) throw std::bad_alloc();
    XML_SetReturnNSTriplet(parser_, 1);
    // No external entity handler is set: external entities are never read.
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Run::on_start, &Run::on_end);
    XML_SetCharacterDataHandler(parser_, &Run::on_characters);
  }
  ~Run() override { XML_ParserFree(parser_); }

  int line_number() const override { return static_cast<int>(XML_GetCurrentLineNumber(parser_)); }
  int column_number() const override { return static_cast<int>(XML_GetCurrentColumnNumber(parser_)) + 1; }
  const String& system_id() const override { return source_.system_id(); }

  void run() {
    if (source_.in_memory()) {
      parse_all(source_.bytes());
    } else {
      std::string bytes = read_file();
      parse_all(bytes);
    }
  }

private:
  // The whole document in one call (in parts of a gigabyte beyond that): expat re-scans a token that
  // does not end inside the data it was given, from its start, every time more arrives, so a long
  // attribute or text fed in small blocks would cost the square of its length.
  void parse_all(std::string_view bytes) {
    check_utf16(bytes);
    constexpr std::size_t part = std::size_t{1} << 30;
    std::size_t at = 0;
    do {
      std::size_t n = std::min(part, bytes.size() - at);
      bool last = at + n == bytes.size();
      if (XML_Parse(parser_, bytes.data() + at, static_cast<int>(n), last) != XML_STATUS_OK) fail();
      at += n;
    } while (at < bytes.size());
  }

  std::string read_file() {
    std::string path = Url(source_.system_id()).local_path();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) raise<SAXException>("Cannot open the file '%s'.", source_.system_id());
    struct Closer { std::FILE* f; ~Closer() { std::fclose(f); } } closer{file};
    std::string bytes;
    struct stat st;
    if (::fstat(::fileno(file), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char block[64 * 1024];
    for (;;) {
      std::size_t n = std::fread(block, 1, sizeof block, file);
      bytes.append(block, n);
      if (n < sizeof block) break;
    }
    if (std::ferror(file)) raise<SAXException>("Cannot read the file '%s'.", source_.system_id());
    return bytes;
  }

  // Expat joins a lone high surrogate with whatever unit follows it, losing that character: a UTF-16
  // document (told by its byte order mark or its first "<", as expat tells it) with an unpaired surrogate
  // is refused here, at the line and column of the bad unit, before any event.
  void check_utf16(std::string_view b) {
    if (b.size() < 2) return;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    bool big;
    if (byte(0) == 0xFE && byte(1) == 0xFF) big = true;
    else if (byte(0) == 0xFF && byte(1) == 0xFE) big = false;
    else if (byte(0) == 0x00 && byte(1) == 0x3C) big = true;
    else if (byte(0) == 0x3C && byte(1) == 0x00) big = false;
    else return;
    const std::size_t units = b.size() / 2;
    const auto unit = [&](std::size_t i) -> char16_t {
      return static_cast<char16_t>(big ? (byte(2 * i) << 8) | byte(2 * i + 1) : (byte(2 * i + 1) << 8) | byte(2 * i));
    };
    int line = 1, column = 1;
    for (std::size_t i = 0; i < units; ++i) {
      const char16_t c = unit(i);
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
        ++i;
        ++column;
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) {
        SAXParseException e(localize("not well-formed (unpaired UTF-16 surrogate)"), source_.system_id(), line,
                            column);
        if (owner_.errors_) owner_.errors_->fatal_error(e);
        throw e;
      }
      if (c == u'\n' || (c == u'\r' && !(i + 1 < units && unit(i + 1) == u'\n'))) {
        ++line;
        column = 1;
      } else {
        ++column;  // a byte order mark too, as expat counts its columns
      }
    }
  }

  [[noreturn]] void fail() {
    if (pending_) std::rethrow_exception(pending_);
    SAXParseException e(String(XML_ErrorString(XML_GetErrorCode(parser_))), source_.system_id(),
                        line_number(), column_number());
    if (owner_.errors_) owner_.errors_->fatal_error(e);
    throw e;
  }

  // Handlers run inside expat's C frames: their exceptions are kept and raised once expat has returned.
  template <class F>
  void guarded(F&& f) {
    if (pending_) return;  // expat may still deliver an event after being stopped
    try {
      f();
    } catch (...) {
      pending_ = std::current_exception();
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  static void XMLCALL on_start(void* data, const XML_Char* raw, const XML_Char** attrs) {
    auto* self = static_cast<Run*>(data);
    self->guarded([&] {
      self->clear_text();
      ContentHandler* handler = self->owner_.content_;
      if (!handler) return;
      self->attributes_.clear();
      for (const XML_Char** a = attrs; *a; a += 2) {
        const Name& an = self->names_.get(a[0]);
        self->attributes_.add({an.uri, an.local_name, an.qname, String(a[1])});
      }
      const Name& name = self->names_.get(raw);  // last: the next get may reuse the spare entry
      handler->start_element(name.uri, name.local_name, name.qname, self->attributes_);
    });
  }

  static void XMLCALL on_end(void* data, const XML_Char* raw) {
    auto* self = static_cast<Run*>(data);
    self->guarded([&] {
      self->clear_text();
      ContentHandler* handler = self->owner_.content_;
      if (!handler) return;
      const Name& name = self->names_.get(raw);
      handler->end_element(name.uri, name.local_name, name.qname);
    });
  }

  static void XMLCALL on_characters(void* data, const XML_Char* s, int len) {
    auto* self = static_cast<Run*>(data);
    self->guarded([&] {
      ContentHandler* handler = self->owner_.content_;
      if (!handler) return;
      std::u16string& text = self->scratch_;
      text.clear();
      append_utf16(text, std::string_view(s, static_cast<std::size_t>(len)));
      if (self->owner_.reuse_) {
        int start = static_cast<int>(self->text_.size());
        self->text_.append(std::u16string_view(text));
        handler->characters(self->text_, start, static_cast<int>(text.size()));
      } else {
        StringBuf fresh{std::u16string_view(text)};
        handler->characters(fresh, 0, static_cast<int>(text.size()));
      }
    });
  }

  SAXParser& owner_;
  const InputSource& source_;
  XML_Parser parser_ = nullptr;
  std::exception_ptr pending_;
  // Emptied keeping its room (clear would hand it back, and each refill would pay for it again).
  void clear_text() { text_.remove(0, text_.size(), false); }

  StringBuf text_;         // the reused character buffer
  std::u16string scratch_;  // each piece of text, decoded
  NameCache names_;
  Attributes attributes_;
};

SAXParser::SAXParser() = default;
SAXParser::~SAXParser() = default;

void SAXParser::set_feature(const String& id, bool on) {
  if (id == String(reuse_handler_parameters)) { reuse_ = on; return; }
  if (id == String(namespaces)) {
    if (!on) raise<SAXException>("Feature '%s' cannot be switched off.", id);
    return;
  }
  raise<SAXException>("Feature '%s' is not recognized.", id);
}

bool SAXParser::feature(const String& id) const {
  if (id == String(reuse_handler_parameters)) return reuse_;
  if (id == String(namespaces)) return true;
  raise<SAXException>("Feature '%s' is not recognized.", id);
}

void SAXParser::parse(const InputSource& source) {
  if (run_) raise<SAXException>("The parser is already parsing '%s'.", run_->system_id());
  Run run(*this, source);
  run_ = &run;
  struct Clear { Run*& r; ~Clear() { r = nullptr; } } clear{run_};
  run.run();
}

const Locator* SAXParser::locator() const noexcept { return run_; }

}  // namespace orvo
