/*
 * Counts the requests to start and stop the keyboard, with separate counters for each thread.
 */
#include "platform/keyboard/SoftKeyboard.h"

namespace orvo {

SoftKeyboardCalls& soft_keyboard_calls() {
  thread_local SoftKeyboardCalls calls;
  return calls;
}

void maybe_start_soft_keyboard() { ++soft_keyboard_calls().starts; }
void maybe_stop_soft_keyboard() { ++soft_keyboard_calls().stops; }

}  // namespace orvo
