// SAXParser: a namespace-aware, event-driven XML parser.
//
// External entities are never read and parameter entities never parsed; a document may still declare
// and use internal entities. Exceptions raised by a handler stop the parse and reach the caller of
// parse unchanged.
#pragma once

#include <memory>
#include <string>

#include "platform/core/String.h"
#include "platform/xml-sax/DefaultHandler.h"

namespace orvo {

// Where a document comes from: a file named by its system id (a path or a "file://" url), or bytes in
// memory that carry a system id for messages.
class InputSource {
public:
  explicit InputSource(String system_id) : system_id_(std::move(system_id)) {}
  static InputSource from_bytes(std::string bytes, String system_id);

  const String& system_id() const noexcept { return system_id_; }
  bool in_memory() const noexcept { return bytes_ != nullptr; }
  const std::string& bytes() const noexcept { return *bytes_; }

private:
  String system_id_;
  std::shared_ptr<const std::string> bytes_;
};

// The place of the event being reported: lines and columns are 1-based; the column is that of the
// event's first character (the "<" of a tag).
class Locator {
public:
  virtual ~Locator() = default;
  virtual int line_number() const = 0;
  virtual int column_number() const = 0;
  virtual const String& system_id() const = 0;
};

class SAXParser {
public:
  // When on, characters() receives one buffer per parse: each call appends its text and passes the
  // new part's start, and the buffer is emptied at each tag. Off: a fresh buffer per call, start 0.
  static constexpr const char* reuse_handler_parameters = "urn:orvo:sax:features:reuse-handler-parameters";
  // Always on; switching it off is refused.
  static constexpr const char* namespaces = "http://xml.org/sax/features/namespaces";

  SAXParser();
  ~SAXParser();
  SAXParser(const SAXParser&) = delete;
  SAXParser& operator=(const SAXParser&) = delete;

  // Unknown features raise SAXException.
  void set_feature(const String& id, bool on);
  bool feature(const String& id) const;

  void set_content_handler(ContentHandler* handler) noexcept { content_ = handler; }
  void set_error_handler(ErrorHandler* handler) noexcept { errors_ = handler; }
  ContentHandler* content_handler() const noexcept { return content_; }
  ErrorHandler* error_handler() const noexcept { return errors_; }

  // Reads the whole document. XML errors go to the error handler's fatal_error and are raised as
  // SAXParseException with expat's message and place; a file that cannot be read raises SAXException.
  void parse(const InputSource& source);

  // The place of the current event while parse runs; null otherwise.
  const Locator* locator() const noexcept;

private:
  class Run;
  ContentHandler* content_ = nullptr;
  ErrorHandler* errors_ = nullptr;
  bool reuse_ = false;
  Run* run_ = nullptr;  // the parse in progress
};

}  // namespace orvo
