// submit-button and reset-button: ready-wired command buttons for forms. Each answers a plain
// CommandButton with an Action handler attached ahead of any handlers given in the rest arguments.
//
// A submit button, clicked, submits the HttpForm named by its nonlocal option `dialog` with its
// submit-name and submit-value (null when not given); outside a form the click raises "Button created by
// submit-button used outside of an HttpForm". A reset button resets the Dialog named by `dialog`, and
// does nothing outside one.
#pragma once

#include "gui-toolkit/controls/logical-controls/buttons.h"

namespace orvo {

// Keywords: label (#Label, default a Label of the localized text "Submit"), width (any, default
// ensure_min_size(60pt)), submit-name (#String), submit-value (#String), then the rest for the button.
Ref<CommandButton> submit_button(Args args);
// Keywords: label (default "Reset"), width, then the rest.
Ref<CommandButton> reset_button(Args args);

template <class... A>
Ref<CommandButton> submit_button(A&&... a) {
  Args args;
  detail::collect(args, std::forward<A>(a)...);
  return submit_button(std::move(args));
}
template <class... A>
Ref<CommandButton> reset_button(A&&... a) {
  Args args;
  detail::collect(args, std::forward<A>(a)...);
  return reset_button(std::move(args));
}

}  // namespace orvo
