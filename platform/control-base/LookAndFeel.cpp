#include "platform/control-base/LookAndFeel.h"

#include "platform/control-base/ControlFrame.h"

namespace orvo {

void LookAndFeel::register_factory(const std::type_info& declaring_class, UIFactory f) {
  factories_[std::type_index(declaring_class)] = std::move(f);
}

void LookAndFeel::clear_factory(const std::type_info& declaring_class) {
  factories_.erase(std::type_index(declaring_class));
}

const UIFactory* LookAndFeel::factory_for(const std::type_info& declaring_class) const {
  auto it = factories_.find(std::type_index(declaring_class));
  return it == factories_.end() ? nullptr : &it->second;
}

namespace {
Ref<LookAndFeel>& current_slot() {
  static Ref<LookAndFeel>* slot = new Ref<LookAndFeel>(make<LookAndFeel>());  // lives as long as the process
  return *slot;
}
}  // namespace

LookAndFeel& current_look_and_feel() { return *current_slot(); }

void set_current_look_and_feel(Ref<LookAndFeel> laf) {
  current_slot() = laf ? laf : make<LookAndFeel>();
  // Held before any is told: replacing one control's UI object may free other controls (its internal
  // children), which must not leave dangling entries in the list being walked.
  std::vector<Ref<MultiUIControlFrame>> controls;
  for (auto* c : live_controls()) controls.emplace_back(c);
  for (auto& c : controls) c->handle_look_and_feel_change();
}

}  // namespace orvo
