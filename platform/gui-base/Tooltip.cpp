/*
 * Takes the first positional argument as the contents and removes it, so Object::init sees only
 * the rest.
 */
#include "platform/gui-base/Tooltip.h"

#include "platform/gui-base/Label.h"

namespace orvo {

Tooltip::~Tooltip() = default;

void Tooltip::init(Args& args) {
  auto& rest = args.positional();
  if (!rest.empty()) {
    set_contents(rest.front());
    rest.erase(rest.begin());
  }
  Object::init(args);
}

void Tooltip::set_contents(const Any& v) { contents_ = to_visual(v); }

}  // namespace orvo
