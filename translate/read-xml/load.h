// The XML translations reader: turns a translations file into a translation dictionary.
//
//   <translation-dictionary>                 the root; the only element that may carry attributes
//     <string>                               key or original required; each child at most once
//       <key/> <original/> <comment/> <translation/>
//     </string>
//     <fallback>name of another translations file</fallback>
//   </translation-dictionary>
#pragma once

#include <functional>
#include <unordered_map>

#include "platform/core/TranslationDictionary.h"
#include "platform/core/Url.h"
#include "platform/xml-sax/SAXParser.h"

namespace orvo::translate {

// The package initializer, run once per process after the package's imports are loaded: registers
// TranslationDictionary_from_xml_file with the runtime's dictionaries.
void initialize_package();

// The hash of a key. It is deliberately not noexcept: the standard library's table then keeps each
// entry's hash beside it, so growing the table and finding a key rarely read the key's characters.
struct TranslationKeyHash {
  std::size_t operator()(const String& key) const { return key.hash(); }
};

class SimpleTranslationDictionary : public TranslationDictionary {
public:
  explicit SimpleTranslationDictionary(Url url) : TranslationDictionary(std::move(url)) {}

  std::optional<String> get_or_null(const String& key) const override;

  std::unordered_map<String, String, TranslationKeyHash> mapping;
};

// Answers null, without opening the file, unless the name ends in ".xml" exactly.
Ref<TranslationDictionary> TranslationDictionary_from_xml_file(const Url& url);
// Reads the dictionary of url from source, whatever the url's name.
Ref<SimpleTranslationDictionary> read_translations(const Url& url, const InputSource& source);

// Reads a translations file event by event and hands each finished entry to its handler.
class XMLTranslationsParser : public DefaultHandler {
public:
  // Each argument is the text of that child of the entry, or null when the entry has no such child. The
  // buffers are reused after the call.
  using Handler = std::function<void(const StringBuf* key, const StringBuf* original,
                                     const StringBuf* comment, const StringBuf* translation)>;
  using FallbackHandler = std::function<void(const String& text)>;

  explicit XMLTranslationsParser(Handler handler, FallbackHandler fallback_handler = {});

  void parse(const Url& url);
  // parse, reading the document of url from source.
  void parse_from(const Url& url, const InputSource& source);

  void start_element(const String& uri, const String& local_name, const String& qname,
                     const Attributes& attributes) override;
  void end_element(const String& uri, const String& local_name, const String& qname) override;
  void characters(const StringBuf& chars, int start, int length) override;

  // Raise SAXParseException at the parser's current place (-1, -1 outside a parse).
  [[noreturn]] void throw_parse_error(const String& message);
  [[noreturn]] void throw_unexpected_name_error(const String& name);

private:
  enum class Element { none, translation_dictionary, string, fallback, key, original, comment, translation };
  void start_child(Element child, StringBuf*& seen, StringBuf& child_buffer);
  void reset_entry();
  void reset();

  const Url* url_ = nullptr;        // the file being parsed, during parse only
  SAXParser* parser_ = nullptr;     // the parser in use, during parse only
  StringBuf* buffer_ = nullptr;     // where character data goes; null ignores it
  Element active_ = Element::none;  // the innermost open element that matters
  // Each points at its buffer once that child was seen in the current entry.
  StringBuf* translation_ = nullptr;
  StringBuf* comment_ = nullptr;
  StringBuf* key_ = nullptr;
  StringBuf* original_ = nullptr;
  StringBuf translation_buffer_, comment_buffer_, key_buffer_, original_buffer_, fallback_buffer_;
  Handler handler_;
  FallbackHandler fallback_handler_;
};

}  // namespace orvo::translate
