/*
 * Turns the runtime's low-level failures into exceptions or the end of the process: a failed
 * condition and a bad index are thrown, while a panic writes its text and aborts.
 */
#include "platform/core/Exception.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/core/Message.h"

namespace orvo {

IndexError::IndexError(std::ptrdiff_t index, std::ptrdiff_t size)
    : Exception(localize_and_format("Index %1!d! is out of bounds for a size of %2!d!",
                                    {Any(static_cast<std::int64_t>(index)), Any(static_cast<std::int64_t>(size))})),
      index_(index), size_(size) {}

void throw_assert_failed(const String& condition) { throw AssertionFailure(condition); }

void aref_out_of_bounds(std::ptrdiff_t index, std::ptrdiff_t size) { throw IndexError(index, size); }

void panic_abort_process(const String& message) {
  // The text goes straight to descriptor 2, since abort() need not flush buffered output.
  std::string text = message.to_utf8() + "\n";
  ssize_t ignored = ::write(2, text.data(), text.size());
  (void)ignored;
  std::abort();
}

void unreachable() { panic_abort_process("Reached code that cannot be reached"); }

}  // namespace orvo
