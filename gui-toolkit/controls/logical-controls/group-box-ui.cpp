#include "gui-toolkit/controls/logical-controls/group-box-ui.h"

#include "gui-toolkit/controls/logical-controls/group-box.h"

namespace orvo {

GroupBox* GroupBoxUI::group_box() const { return dynamic_cast<GroupBox*>(control()); }

void GroupBoxUI::set_control(MultiUIControlFrame* c) {
  // The title and the container go with the box, not with a dropped UI object.
  if (!c && body_) body_->clear();
  ControlUIOf<Frame>::set_control(c);
  if (c) show_group();
}

void GroupBoxUI::show_group() {
  GroupBox* box = group_box();
  if (!box) return;
  if (!body_) {
    body_ = make<VBox>();
    add(body_, true);
  }
  Graphic* title = box->label();
  Ref<Graphic> contents(box->contents());
  // Only what changed moves, so the container keeps its place in the enclosing traversal order.
  if (contents->parent() != body_.get()) body_->add(contents);
  while (body_->child_count() > 1 && &body_->child(0) != title) body_->remove(body_->child(0));
  if (title && body_->child_count() == 1) body_->add_at(Ref<Graphic>(title), 0);
}

void GroupBoxUI::react_to_visual_change() {
  show_group();
  ControlUIOf<Frame>::react_to_visual_change();
}

}  // namespace orvo
