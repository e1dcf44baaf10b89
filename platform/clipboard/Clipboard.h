// The system clipboard's plain text, held in process.
//
// There is one system clipboard per process. Reading answers the text and whether any is available; a
// host failure is a HostClipboardException. Tests can make the next read or write fail.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/core/Exception.h"
#include "platform/core/Object.h"

namespace orvo {

class HostClipboardException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("HostClipboardException"); }
};

class Clipboard : public Object {
public:
  static Clipboard& get_system_clipboard();

  struct Read {
    String text;
    bool available = false;
  };
  // The plain text, or available = false when the clipboard holds none.
  Read read_text();
  void write_text(const String& text);
  void clear();
  // How many writes the clipboard has taken (so a test can see that nothing was written).
  std::size_t write_count() const;

  // Test hook: the next read or write raises what fail() throws instead of touching the text.
  void fail_next(std::function<void()> fail);

private:
  void maybe_fail();
  mutable std::mutex lock_;
  std::optional<String> text_;
  std::size_t writes_ = 0;
  std::function<void()> fail_;
};

}  // namespace orvo
