// The UI objects of the list controls: what the logical list box calls on its UI and what a look and
// feel's UI must supply.
#pragma once

#include <vector>

#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "platform/gui-base/Box.h"

namespace orvo {

// The UI of a list box. Anchor and point are item indexes, -1 when none, kept inside the list by their
// setters. The whole list is built on the first set_size.
class ListBoxUI : public ControlUIOf<Frame> {
public:
  // The control as a list box (null when it is none).
  ListBox* list_box() const { return list_box_; }
  void set_control(MultiUIControlFrame* c) override;

  int selection_point() const { return selection_point_; }
  int selection_anchor() const { return selection_anchor_; }
  void set_selection_point(int index) { selection_point_ = clamp(index); }
  void set_selection_anchor(int index) { selection_anchor_ = clamp(index); }
  bool focus() const { return focus_; }
  bool has_been_rendered() const { return has_been_rendered_; }
  void set_has_been_rendered(bool b) { has_been_rendered_ = b; }

  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;

  virtual void setup_item(int index) = 0;
  virtual void teardown_item(int index) = 0;
  virtual void rebuild_list() = 0;
  // One item's flag changed (the list box's single-item operations).
  virtual void notify_item_selected(ListItem& item) = 0;
  // The flags of rows lower..upper all changed to `selected` at once (select-all, deselect-all, a range).
  // This default spells the range out item by item through notify_item_selected, making the items; a UI
  // that draws rows on demand overrides it and reads the rows it shows.
  virtual void notify_range_selected(int lower, int upper, bool selected);

  // Selects lower..upper (after deselecting everything outside it when exclusive); ValueChanged when a
  // flag changed. ValueFinished is the caller's.
  virtual void select_range(int lower, int upper, bool exclusive);
  // Makes exactly these indexes selected, in their order; ValueChanged unless they already were.
  virtual void select_indexes(const std::vector<int>& indexes);

private:
  int clamp(int index) const;
  ListBox* list_box_ = nullptr;  // the control, cached at set_control
  int selection_anchor_ = -1;
  int selection_point_ = -1;
  bool focus_ = false;
  bool has_been_rendered_ = false;
};

// Keeps all the UI logic of a list box and draws nothing: it hears ranges and makes no item for them.
class PlaceholderListBoxUI : public ListBoxUI {
  ORVO_MADE_BY_MAKE(PlaceholderListBoxUI)
  void setup_item(int) override {}
  void teardown_item(int) override {}
  void rebuild_list() override {}
  void notify_item_selected(ListItem&) override {}
  void notify_range_selected(int, int, bool) override {}
};

}  // namespace orvo
