// GroupBox: frames a group of controls under a title label.
//
// The grouped content lives in a traversal container of the box's own, so Tab and mnemonics move into
// the group as a unit: the box never takes focus itself, and its mnemonic (taken from the title label)
// activates whichever control inside the container's own traversal chooses. The `tab-index` of the box
// is the container's, which is what places the group in the enclosing traversal order. The UI object
// (group-box-ui.h) shows the title and the container.
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class GroupBox : public MultiUIControlFrame, public StandardControl {
  ORVO_MADE_BY_MAKE(GroupBox)
  // Local, for the look and feel: "title-area-skin", "label-skin", "content-skin" (any, null).
  static const OptionKey& title_area_skin;
  static const OptionKey& label_skin;
  static const OptionKey& content_skin;

  // Keywords: label (#Label, default a Label with the text "GroupBox"), ui-object (#GroupBoxUI), then
  // the rest for the control frame (children given there go into the container).
  void init(Args& args) override;

  Label* label() const { return label_.get(); }
  // Nothing when l is the current label. A label with a mnemonic sets the box's `mnemonic` option.
  virtual void set_label(Ref<Label> l);
  // The container that holds the grouped content.
  StandardActiveTraversalContainer* contents() const { return traversor_container_.get(); }

  // The content goes into the container (which holds one graphic); answers what the container's add does.
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  void clear() override;
  // Removes the container's content.
  virtual void remove_child();

  // Both pass the activation on to the container, whose own traversal chooses the control inside: the
  // box holds the group's place in the enclosing traversal order but never takes focus itself.
  void handle_mnemonic() override;
  bool become_active_from_traversal(bool forward = true) override;
  String style_element() const override { return style_element_or(*this, "GroupBox"); }
  Ref<Graphic> create_default_ui_object() override;

private:
  void on_tab_index_changed(const Any& v);
  void check_tab_index(const Any& v);
  static const OptionKey& tab_index_handler_;

  Ref<Label> label_;
  Ref<StandardActiveTraversalContainer> traversor_container_;
};

}  // namespace orvo
