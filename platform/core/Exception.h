// The runtime's exception classes. Messages are localised and then formatted when raised (see Message.h).
#pragma once

#include <exception>
#include <string>

#include "platform/core/String.h"

namespace orvo {

class Exception : public std::exception {
public:
  explicit Exception(String message) : message_(std::move(message)), utf8_(message_.to_utf8()) {}
  const String& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }
  // The runtime's class name of the exception ("Error", "ControlValueException").
  virtual String class_name() const { return String("Exception"); }

private:
  String message_;
  std::string utf8_;
};

// The runtime's generic error, raised by error().
class Error : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("Error"); }
};

// A conversion of a value to a type it does not have.
class CastException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("CastException"); }
};

class ArithmeticException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("ArithmeticException"); }
};

// An assertion that failed; the message is the condition as text ("args.size == 1").
class AssertionFailure : public Exception {
public:
  using Exception::Exception;
  const String& condition() const noexcept { return message(); }
  String class_name() const override { return String("AssertionFailure"); }
};

// An array or string index outside its bounds.
class IndexError : public Exception {
public:
  IndexError(std::ptrdiff_t index, std::ptrdiff_t size);
  std::ptrdiff_t index() const noexcept { return index_; }
  std::ptrdiff_t size() const noexcept { return size_; }
  String class_name() const override { return String("IndexError"); }

private:
  std::ptrdiff_t index_, size_;
};

// A lookup by key that found nothing ("Key '%s' not found.").
class KeyNotFoundException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("KeyNotFoundException"); }
};

class ConstructorInitializationError : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("ConstructorInitializationError"); }
};

[[noreturn]] void throw_assert_failed(const String& condition);
[[noreturn]] void aref_out_of_bounds(std::ptrdiff_t index, std::ptrdiff_t size);
// Message to stderr, then abort.
[[noreturn]] void panic_abort_process(const String& message);
[[noreturn]] void unreachable();

}  // namespace orvo

// Checks a condition and raises AssertionFailure with its text.
#define ORVO_ASSERT(cond, text) \
  do { if (!(cond)) ::orvo::throw_assert_failed(text); } while (0)
