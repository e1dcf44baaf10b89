// The soft (on-screen) keyboard of touch devices.
//
// An editable text control asks for the keyboard when it takes focus and lets it go when focus leaves.
// There is no on-screen keyboard on the desktop hosts this runtime serves, so both calls only record that
// they were made (per thread), which is what tests look at.
#pragma once

#include <cstddef>

namespace orvo {

void maybe_start_soft_keyboard();
void maybe_stop_soft_keyboard();

// The calls made on this thread so far.
struct SoftKeyboardCalls {
  std::size_t starts = 0;
  std::size_t stops = 0;
};
SoftKeyboardCalls& soft_keyboard_calls();

}  // namespace orvo
