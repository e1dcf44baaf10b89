// The UI objects of the dropdown controls: what the dropdown list and the combo box call on their UI, and
// what a look and feel's UI must supply. A UI draws nothing before its first set_size; after that it
// redraws on every react_to_state_change.
#pragma once

#include "gui-toolkit/controls/logical-controls/list-controls-combo-box.h"
#include "gui-toolkit/controls/logical-controls/list-controls-dropdown.h"
#include "gui-toolkit/controls/logical-controls/text-field-uis.h"

namespace orvo {

class MenuPane;

// The part every dropdown UI shares (a mix-in beside the UI's graphic and ControlUI sides).
class BaseComboBoxUI {
public:
  virtual ~BaseComboBoxUI();
  // The control's items changed: items walks them in order (making each as it is read).
  virtual void change_dropdown(ListItemIterator& items) = 0;
  virtual Distance dropdown_height() const = 0;
  // The pane that shows the open list, or null.
  virtual MenuPane* menu_pane() const { return nullptr; }
};

class DropdownListUI : public ControlUIOf<Frame>, public BaseComboBoxUI {
public:
  // The control as a dropdown list (null when it is none).
  DropdownList* dropdown_list() const { return dropdown_list_; }
  void set_control(MultiUIControlFrame* c) override;

  bool has_been_rendered() const { return has_been_rendered_; }
  // The first call marks the UI rendered and draws.
  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  // Once rendered: the current value when the control has one, else the prompt.
  void react_to_state_change() override;
  // The control's.
  Distance dropdown_height() const override;

  virtual void draw_as_prompt() = 0;
  virtual void draw_as_current_value() = 0;

private:
  DropdownList* dropdown_list_ = nullptr;  // the control, cached at set_control
  bool has_been_rendered_ = false;
};

class PlaceholderDropdownListUI : public DropdownListUI {
  ORVO_MADE_BY_MAKE(PlaceholderDropdownListUI)
  ~PlaceholderDropdownListUI() override;
  void change_dropdown(ListItemIterator&) override {}
  Distance dropdown_height() const override { return Distance{0}; }
  void draw_as_prompt() override {}
  void draw_as_current_value() override {}
};

// The combo box's UI: it edits the text through the control's operations (type_character,
// delete_by_key, replace_selection_with_string, delete_selection), picks entries with
// select_index_with_events and commits with set_value_with_events.
class ComboBoxUI : public BaseTextControlUI, public BaseComboBoxUI {
public:
  ComboBox* combo_box() const { return combo_box_; }
  void set_control(MultiUIControlFrame* c) override;

  bool has_been_rendered() const { return has_been_rendered_; }
  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  // Once rendered: input methods follow editable?, then the value or the prompt is drawn.
  void react_to_state_change() override;
  Distance dropdown_height() const override;

  virtual void draw_as_prompt() = 0;
  virtual void draw_as_current_value() = 0;
  // The text the field shows.
  virtual String get_visible_text() const = 0;
  // After each edit, with get_visible_text; nothing here.
  virtual void setup_value_after_key_press(const String& text) {}
  // The graphic that takes key focus: the UI itself.
  virtual Graphic* focus_object() { return this; }

private:
  ComboBox* combo_box_ = nullptr;
  bool has_been_rendered_ = false;
};

class PlaceholderComboBoxUI : public ComboBoxUI {
  ORVO_MADE_BY_MAKE(PlaceholderComboBoxUI)
  ~PlaceholderComboBoxUI() override;
  void change_dropdown(ListItemIterator&) override {}
  Distance dropdown_height() const override { return Distance{0}; }
  void draw_as_prompt() override {}
  void draw_as_current_value() override {}
  String get_visible_text() const override { return String(); }
};

}  // namespace orvo
