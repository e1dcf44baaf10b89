// The look-and-feel registry: UI-object factories by the control class that declares
// create_default_ui_object.
//
// The current look and feel is process-wide. Until one registers a factory for a class, controls of that
// class get their placeholder UI. Installing another look and feel tells every live control of the
// calling thread (handle_look_and_feel_change), which replaces its UI object.
#pragma once

#include <functional>
#include <typeindex>
#include <unordered_map>

#include "platform/gui-base/GuiBase.h"

namespace orvo {

// A factory makes a new UI object: a Graphic that is also a ControlUI.
using UIFactory = std::function<Ref<Graphic>()>;

class LookAndFeel : public Object {
public:
  void register_factory(const std::type_info& declaring_class, UIFactory f);
  template <class C> void register_factory(UIFactory f) { register_factory(typeid(C), std::move(f)); }
  void clear_factory(const std::type_info& declaring_class);
  template <class C> void clear_factory() { clear_factory(typeid(C)); }
  void clear() { factories_.clear(); }
  // The factory registered for exactly this class, or null.
  const UIFactory* factory_for(const std::type_info& declaring_class) const;

private:
  std::unordered_map<std::type_index, UIFactory> factories_;
};

// The current look and feel (an empty one until another is installed).
LookAndFeel& current_look_and_feel();
// Installs laf (null: a fresh empty one) and lets the calling thread's live controls replace their UI.
void set_current_look_and_feel(Ref<LookAndFeel> laf);

}  // namespace orvo
