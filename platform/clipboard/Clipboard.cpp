/*
 * Holds the process's clipboard text behind a mutex; reads and writes first run a pending failure
 * hook, which can throw before the text or write count is touched.
 */
#include "platform/clipboard/Clipboard.h"

namespace orvo {

Clipboard& Clipboard::get_system_clipboard() {
  static Clipboard* c = [] {
    auto* cb = new Clipboard;  // lives as long as the process
    cb->retain();
    return cb;
  }();
  return *c;
}

void Clipboard::maybe_fail() {
  std::function<void()> f;
  {
    // Taking the hook out disarms it after one use; calling it after the lock is released lets it
    // use the clipboard without deadlocking.
    std::lock_guard g(lock_);
    f = std::exchange(fail_, nullptr);
  }
  if (f) f();
}

Clipboard::Read Clipboard::read_text() {
  maybe_fail();
  std::lock_guard g(lock_);
  if (!text_) return {};
  return {*text_, true};
}

void Clipboard::write_text(const String& text) {
  maybe_fail();
  std::lock_guard g(lock_);
  text_ = text;
  ++writes_;
}

void Clipboard::clear() {
  std::lock_guard g(lock_);
  text_.reset();
}

std::size_t Clipboard::write_count() const {
  std::lock_guard g(lock_);
  return writes_;
}

void Clipboard::fail_next(std::function<void()> fail) {
  std::lock_guard g(lock_);
  fail_ = std::move(fail);
}

}  // namespace orvo
