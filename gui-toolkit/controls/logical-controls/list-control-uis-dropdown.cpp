/*
 * Decides when the dropdown UIs draw and whether they show the value or the prompt. State changes
 * are ignored until the first set_size, which sets the rendered flag and then draws once. Later
 * sizings do not redraw from here; later state changes do.
 */
#include "gui-toolkit/controls/logical-controls/list-control-uis-dropdown.h"

namespace orvo {

BaseComboBoxUI::~BaseComboBoxUI() = default;
PlaceholderDropdownListUI::~PlaceholderDropdownListUI() = default;
PlaceholderComboBoxUI::~PlaceholderComboBoxUI() = default;

// ---- DropdownListUI ------------------------------------------------------------------------------------

void DropdownListUI::set_control(MultiUIControlFrame* c) {
  // The cast gives null for a null or foreign control, and the methods below then draw the prompt
  // and answer height zero.
  ControlUIOf<Frame>::set_control(c);
  dropdown_list_ = dynamic_cast<DropdownList*>(c);
}

void DropdownListUI::set_size(const LayoutContext& lc, const GRect& bounds) {
  ControlUIOf<Frame>::set_size(lc, bounds);
  if (has_been_rendered_) return;
  // Set before the call below, which would otherwise return at once.
  has_been_rendered_ = true;
  react_to_state_change();
}

void DropdownListUI::react_to_state_change() {
  if (!has_been_rendered_) return;
  if (dropdown_list_ && dropdown_list_->has_value()) draw_as_current_value();
  else draw_as_prompt();
}

Distance DropdownListUI::dropdown_height() const {
  return dropdown_list_ ? dropdown_list_->dropdown_height() : Distance{0};
}

// ---- ComboBoxUI ----------------------------------------------------------------------------------------

void ComboBoxUI::set_control(MultiUIControlFrame* c) {
  BaseTextControlUI::set_control(c);
  combo_box_ = dynamic_cast<ComboBox*>(c);
}

void ComboBoxUI::set_size(const LayoutContext& lc, const GRect& bounds) {
  BaseTextControlUI::set_size(lc, bounds);
  if (has_been_rendered_) return;
  has_been_rendered_ = true;
  react_to_state_change();
}

void ComboBoxUI::react_to_state_change() {
  if (!has_been_rendered_) return;
  if (combo_box_ && !combo_box_->writable()) set_option(opt::input_method_enabled, false);
  else remove_option(opt::input_method_enabled);
  if (combo_box_ && combo_box_->has_value()) draw_as_current_value();
  else draw_as_prompt();
}

Distance ComboBoxUI::dropdown_height() const { return combo_box_ ? combo_box_->dropdown_height() : Distance{0}; }

}  // namespace orvo
