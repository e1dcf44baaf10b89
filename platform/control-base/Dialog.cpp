#include "platform/control-base/Dialog.h"

namespace orvo {

void Dialog::init(Args& args) {
  set_option(opt::dialog, Any(this));
  StandardActiveTraversalContainer::init(args);
}

std::vector<ValueControl*> Dialog::value_controls() const {
  std::vector<ValueControl*> out;
  std::vector<const Graphic*> stack{this};
  while (!stack.empty()) {
    const Graphic* g = stack.back();
    stack.pop_back();
    if (g != this)
      if (auto* v = dynamic_cast<ValueControl*>(const_cast<Graphic*>(g))) out.push_back(v);
    auto& kids = g->graphical_children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

void Dialog::reset() {
  ++resets_;
  // Held while they are reset: unsetting one (a radio frame, say) may drop others from the dialog.
  std::vector<std::pair<Ref<Object>, ValueControl*>> held;
  for (auto* v : value_controls()) held.emplace_back(dynamic_cast<Object*>(v), v);
  for (auto& [keep, v] : held) v->unset_value();
}

}  // namespace orvo
