// The failures of the data-access layer: DataException for any refused data operation, and its
// subclass ValidationException for a value or text that a domain does not accept.
#pragma once

#include "platform/core/Exception.h"

namespace orvo {

class DataException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("DataException"); }
};

class ValidationException : public DataException {
public:
  using DataException::DataException;
  String class_name() const override { return String("ValidationException"); }
};

// A write refused because the record set, the field or the record may not be modified.
class DataNotModifiable : public DataException {
public:
  using DataException::DataException;
  String class_name() const override { return String("DataNotModifiable"); }
};

}  // namespace orvo
