/*
 * Holds the process-wide start-up data in one state object built on first use, and wraps exit and
 * error output. The implicit arguments are written and copied out under a mutex.
 */
#include "platform/core/Process.h"

#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace orvo {

namespace {
struct ProcessState {
  std::mutex lock;
  StartupRecord startup;
  std::vector<String> implicit_args;
};
ProcessState& state() {
  static ProcessState* s = new ProcessState;  // lives as long as the process
  return *s;
}
}  // namespace

StartupRecord& startup_record() { return state().startup; }

void set_implicit_args(std::vector<String> args) {
  std::lock_guard g(state().lock);
  state().implicit_args = std::move(args);
}

std::vector<String> read_implicit_args_for(const String&) {
  std::lock_guard g(state().lock);
  // The result is copied before the guard unlocks, so a later set_implicit_args cannot change it.
  return state().implicit_args;
}

void exit_process(int n) {
  std::fflush(nullptr);
  std::exit(n);
}

void errput(const String& text) {
  std::string s = text.to_utf8();
  const char* p = s.data();
  std::size_t left = s.size();
  // write may accept only part of the bytes, so the loop resumes after them; an error other than
  // EINTR drops the rest.
  while (left > 0) {
    ssize_t w = ::write(2, p, left);
    if (w < 0 && errno == EINTR) continue;  // interrupted before anything was written
    if (w <= 0) break;
    p += w;
    left -= static_cast<std::size_t>(w);
  }
}

}  // namespace orvo
