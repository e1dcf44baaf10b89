// The control frames.
//
// ControlFrame: a frame that is a control (command binding, active traversor); it draws only its content.
// MultiUIControlFrame: a control that draws through a UI object. Its init takes the keyword `ui-object`
// (a ControlUI), else asks create_default_ui_object (a virtual of the most derived class), installs the UI
// object as its content, then processes the remaining arguments (options by name, event handlers,
// children through add_from_init_args, which refuses them unless the control overrides add).
//
// react_to_state_change and react_to_visual_change reach the UI object; with no UI object yet (during a
// derived init, before the base part ran) they do nothing.
#pragma once

#include "platform/control-base/ControlUI.h"
#include "platform/control-base/LookAndFeel.h"
#include "platform/control-base/Traversal.h"

namespace orvo {

class Control {
public:
  virtual ~Control() = default;
  virtual bool has_value() const { return false; }
};

class ControlFrame : public Frame, public CommandBinding, public ActiveTraversor, public Control {
  ORVO_MADE_BY_MAKE(ControlFrame)
  // Keyword: bound-command (a Command or null); the rest as Graphic::init.
  void init(Args& args) override;
};

class MultiUIControlFrame : public ControlFrame, public Observer {
  friend struct ::orvo::Construct;

protected:
  MultiUIControlFrame();

public:
  ~MultiUIControlFrame() override;
  // Keyword: ui-object (a ControlUI graphic or null); the rest as ControlFrame::init.
  void init(Args& args) override;

  // The UI object, as the ControlUI it is (null before the base part of init ran); its graphic side is
  // ui_object()->ui_graphic(). One getter: a control that knows its UI class casts in one place, never
  // its callers.
  ControlUI* ui_object() const { return ui_; }
  // Installs ui (which must be a ControlUI that no other control holds): the old one is dropped, ui
  // becomes the content and learns its control, then react_to_state_change.
  virtual void set_ui_object(Ref<Graphic> ui);
  virtual void react_to_state_change();
  virtual void react_to_visual_change();
  // A new UI object for this control. The base: the factory registered for MultiUIControlFrame, else a
  // PlaceholderControlUI.
  virtual Ref<Graphic> create_default_ui_object();
  void generate_ui_object() { set_ui_object(create_default_ui_object()); }
  virtual void handle_look_and_feel_change() { generate_ui_object(); }

  // Children: a control takes none unless it overrides add.
  void add_from_init_args(const Any& value) override;
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  void clear() override {}

  Graphic* focus_object() override { return ui_graphic_.get(); }
  void handle_observer_message(Observable& sender, const Any& message) override {}
  void on_local_option_changed(const OptionKey& key) override;

  // Calls that reached a UI object, for tests.
  std::size_t state_refresh_count() const { return state_refreshes_; }
  std::size_t visual_refresh_count() const { return visual_refreshes_; }

private:
  friend std::vector<MultiUIControlFrame*> live_controls();
  MultiUIControlFrame* prev_live_ = nullptr;
  MultiUIControlFrame* next_live_ = nullptr;
  ControlUI* ui_ = nullptr;
  Ref<Graphic> ui_graphic_;
  std::size_t state_refreshes_ = 0;
  std::size_t visual_refreshes_ = 0;
};

// The live controls of the calling thread (for a change of look and feel).
std::vector<MultiUIControlFrame*> live_controls();

}  // namespace orvo
