// The SAX handler interfaces, the attribute list they receive and DefaultHandler, which does nothing
// except stop at fatal errors.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/xml-sax/SAXException.h"

namespace orvo {

// The attributes of one start tag, namespace declarations excluded (namespaces are always on).
class Attributes {
public:
  struct Attribute { String uri, local_name, qname, value; };

  int length() const noexcept { return static_cast<int>(items_.size()); }
  const String& uri(int i) const { return at(i).uri; }
  const String& local_name(int i) const { return at(i).local_name; }
  const String& qname(int i) const { return at(i).qname; }
  const String& value(int i) const { return at(i).value; }

  void clear() noexcept { items_.clear(); }
  void add(Attribute a) { items_.push_back(std::move(a)); }

private:
  const Attribute& at(int i) const;
  std::vector<Attribute> items_;
};

class ContentHandler {
public:
  virtual ~ContentHandler() = default;
  // uri is empty outside any namespace; qname is local_name, or prefix:local_name when a prefix was used.
  virtual void start_element(const String& uri, const String& local_name, const String& qname,
                             const Attributes& attributes) = 0;
  virtual void end_element(const String& uri, const String& local_name, const String& qname) = 0;
  // The text is chars[start, start + length). The buffer belongs to the parser and may be reused
  // after the call returns.
  virtual void characters(const StringBuf& chars, int start, int length) = 0;
};

class ErrorHandler {
public:
  virtual ~ErrorHandler() = default;
  virtual void warning(const SAXParseException& e) = 0;
  virtual void error(const SAXParseException& e) = 0;
  // Raising stops the parse with that exception; returning lets the parser raise e itself.
  virtual void fatal_error(const SAXParseException& e) = 0;
};

class DefaultHandler : public ContentHandler, public ErrorHandler {
public:
  void start_element(const String&, const String&, const String&, const Attributes&) override {}
  void end_element(const String&, const String&, const String&) override {}
  void characters(const StringBuf&, int, int) override {}
  void warning(const SAXParseException&) override {}
  void error(const SAXParseException&) override {}
  void fatal_error(const SAXParseException& e) override { throw e; }
};

}  // namespace orvo
