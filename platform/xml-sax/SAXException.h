// The SAX package's exceptions.
#pragma once

#include "platform/core/Exception.h"

namespace orvo {

// A failure of the SAX machinery itself: an unknown feature, a file that cannot be read.
class SAXException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("SAXException"); }
};

// An error at a place in a document. line and column are 1-based, or -1 when the place is unknown.
class SAXParseException : public SAXException {
public:
  SAXParseException(String message, String system_id, int line, int column)
      : SAXException(std::move(message)), system_id_(std::move(system_id)), line_(line), column_(column) {}
  const String& system_id() const noexcept { return system_id_; }
  int line_number() const noexcept { return line_; }
  int column_number() const noexcept { return column_; }
  String class_name() const override { return String("SAXParseException"); }

private:
  String system_id_;
  int line_, column_;
};

}  // namespace orvo
