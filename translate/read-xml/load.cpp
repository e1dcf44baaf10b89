/*
 * Turns a translations file into an in-memory dictionary and registers a creator for files ending
 * in .xml with the runtime. The creator checks the extension, then read_translations runs an
 * XMLTranslationsParser whose two callbacks fill the map and record fallbacks. The SAX parser
 * drives the rest: start_element picks the state and the buffer, characters fills that buffer, and
 * end_element hands over a finished entry or fallback and steps back out. One set of buffers
 * serves all entries, so a callback must copy what it keeps.
 */
#include "translate/read-xml/load.h"

#include <utility>

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo::translate {

void initialize_package() { TranslationDictionary::append_creator(&TranslationDictionary_from_xml_file); }

// --- SimpleTranslationDictionary --------------------------------------------------------------------

std::optional<String> SimpleTranslationDictionary::get_or_null(const String& key) const {
  auto it = mapping.find(key);
  if (it == mapping.end()) return std::nullopt;
  return it->second;
}

// --- TranslationDictionary-from-xml-file ------------------------------------------------------------

Ref<TranslationDictionary> TranslationDictionary_from_xml_file(const Url& url) {
  if (url.extension().view() != u".xml") return nullptr;
  return read_translations(url, InputSource(url.name()));
}

Ref<SimpleTranslationDictionary> read_translations(const Url& url, const InputSource& source) {
  auto dictionary = make<SimpleTranslationDictionary>(url);
  auto& mapping = dictionary->mapping;
  SimpleTranslationDictionary* dict = dictionary.get();
  XMLTranslationsParser parser(
      [&mapping](const StringBuf* key, const StringBuf* original, const StringBuf*,
                 const StringBuf* translation) {
        // An entry without a translation element adds nothing, while an empty one is not null and
        // maps the name to an empty string.
        if (!translation) return;
        // key wins over original; name cannot be null, since end_element refuses an entry with
        // neither. A repeated name keeps its last translation.
        const StringBuf* name = key ? key : original;
        mapping.insert_or_assign(name->to_String(), translation->to_String());
      },
      [dict](const String& text) { dict->add_fallback(text); });
  parser.parse_from(url, source);
  mapping.rehash(0);  // down to what the entry count needs
  return dictionary;
}

// --- XMLTranslationsParser --------------------------------------------------------------------------

XMLTranslationsParser::XMLTranslationsParser(Handler handler, FallbackHandler fallback_handler)
    : handler_(std::move(handler)), fallback_handler_(std::move(fallback_handler)) {}

void XMLTranslationsParser::parse(const Url& url) { parse_from(url, InputSource(url.name())); }

void XMLTranslationsParser::parse_from(const Url& url, const InputSource& source) {
  SAXParser parser;
  // Every text is copied into our own buffers, so the parser may reuse its buffer between calls.
  parser.set_feature(SAXParser::reuse_handler_parameters, true);
  parser.set_content_handler(this);
  parser.set_error_handler(this);
  // throw_parse_error reads both pointers for the file name and position. They refer to a local
  // and a parameter, so both exits put the earlier values back before these go out of scope.
  SAXParser* previous_parser = std::exchange(parser_, &parser);
  const Url* previous_url = std::exchange(url_, &url);
  try {
    parser.parse(source);
  } catch (...) {
    parser_ = previous_parser;
    url_ = previous_url;
    reset();  // a half-read document leaves no state behind for the next parse
    throw;
  }
  parser_ = previous_parser;
  url_ = previous_url;
  ORVO_ASSERT(active_ == Element::none, "self.active == null");
}

void XMLTranslationsParser::start_element(const String&, const String& local_name, const String& qname,
                                          const Attributes& attributes) {
  // The two names differ when an element has a prefix, so `x:key` is refused even though its local
  // name is `key`.
  if (local_name != qname) throw_unexpected_name_error(qname);
  if (attributes.length() > 0 && qname.view() != u"translation-dictionary")
    throw_parse_error(localize_and_format("Found attributes for element name '%s'.", {qname}));
  // What may open depends on the innermost open element. A name that its case does not accept
  // breaks out to the error at the end; inside a text element nothing may open, so a `b` within
  // `key` fails.
  switch (active_) {
    case Element::string:
      if (qname.view() == u"key") return start_child(Element::key, key_, key_buffer_);
      if (qname.view() == u"original") return start_child(Element::original, original_, original_buffer_);
      if (qname.view() == u"comment") return start_child(Element::comment, comment_, comment_buffer_);
      if (qname.view() == u"translation")
        return start_child(Element::translation, translation_, translation_buffer_);
      break;
    case Element::translation_dictionary:
      if (qname.view() == u"string") { active_ = Element::string; return; }
      if (qname.view() == u"fallback") {
        // Each fallback starts empty, so that a second one does not repeat the first.
        fallback_buffer_.remove(0, fallback_buffer_.size(), false);
        buffer_ = &fallback_buffer_;
        active_ = Element::fallback;
        return;
      }
      break;
    case Element::none:
      if (qname.view() == u"translation-dictionary") { active_ = Element::translation_dictionary; return; }
      break;
    default:
      break;
  }
  throw_unexpected_name_error(qname);
}

// seen is a reference to the member pointer, so setting it records the child for this entry: a
// second one is refused, and a present but empty child stays distinct from a missing one.
void XMLTranslationsParser::start_child(Element child, StringBuf*& seen, StringBuf& child_buffer) {
  if (seen) throw_unexpected_name_error(String(child == Element::key        ? "key"
                                               : child == Element::original ? "original"
                                               : child == Element::comment  ? "comment"
                                                                            : "translation"));
  seen = &child_buffer;
  buffer_ = &child_buffer;
  active_ = child;
}

void XMLTranslationsParser::end_element(const String&, const String& local_name, const String& qname) {
  if (local_name != qname) throw_unexpected_name_error(qname);
  switch (active_) {
    case Element::string:
      if (!key_ && !original_) throw_parse_error(localize("Must have either 'key' or 'original'."));
      // Called before reset_entry, which empties the buffers these pointers refer to.
      handler_(key_, original_, comment_, translation_);
      reset_entry();
      active_ = Element::translation_dictionary;
      break;
    case Element::fallback:
      if (fallback_handler_) fallback_handler_(fallback_buffer_.to_String());
      buffer_ = nullptr;
      active_ = Element::translation_dictionary;
      break;
    case Element::translation_dictionary:
      active_ = Element::none;
      break;
    case Element::key:
    case Element::original:
    case Element::comment:
    case Element::translation:
      // With no buffer set, the line breaks and indentation between children are dropped instead
      // of joining the text just read.
      buffer_ = nullptr;
      active_ = Element::string;
      break;
    case Element::none:
      break;
  }
}

void XMLTranslationsParser::characters(const StringBuf& chars, int start, int length) {
  // The parser may deliver one text in pieces, say `Sa` and `ve`, which append joins to `Save`.
  // The length check also keeps a negative value from the cast to size_t.
  if (!buffer_ || length <= 0) return;
  // Straight into the buffer: a substring would cost an allocation per piece of text.
  buffer_->append(chars, static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

void XMLTranslationsParser::throw_parse_error(const String& message) {
  const Locator* locator = parser_ ? parser_->locator() : nullptr;
  throw SAXParseException(message, url_ ? url_->name() : String(), locator ? locator->line_number() : -1,
                          locator ? locator->column_number() : -1);
}

void XMLTranslationsParser::throw_unexpected_name_error(const String& name) {
  throw_parse_error(localize_and_format("Found unexpected element name '%s'.", {name}));
}

// The buffers are emptied keeping their room, so that refilling them costs no allocation.
void XMLTranslationsParser::reset_entry() {
  for (StringBuf* b : {&translation_buffer_, &comment_buffer_, &key_buffer_, &original_buffer_})
    b->remove(0, b->size(), false);
  // Null marks each child as not yet seen; without it the next entry's first key would be refused
  // as a repeat.
  translation_ = comment_ = key_ = original_ = nullptr;
}

void XMLTranslationsParser::reset() {
  reset_entry();
  fallback_buffer_.clear();
  buffer_ = nullptr;
  // The root is accepted only in this state, so without it a later parse would fail on its first
  // element.
  active_ = Element::none;
}

}  // namespace orvo::translate
