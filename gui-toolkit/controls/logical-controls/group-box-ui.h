// The UI object of the group box: it shows the box's title label above the box's traversal container.
// The look and feel's subclass draws the frame and decides the placement; the placeholder draws nothing
// but still holds both, so the options of the box reach the controls inside.
#pragma once

#include "platform/control-base/ControlUI.h"

namespace orvo {

class GroupBox;

class GroupBoxUI : public ControlUIOf<Frame> {
  ORVO_MADE_BY_MAKE(GroupBoxUI)
  GroupBox* group_box() const;

  // Shows the box's current label and container.
  void react_to_visual_change() override;
  void set_control(MultiUIControlFrame* c) override;

private:
  void show_group();
  Ref<VBox> body_;  // the title (when there is one), then the container
};

class PlaceholderGroupBoxUI : public GroupBoxUI { ORVO_MADE_BY_MAKE(PlaceholderGroupBoxUI) };

}  // namespace orvo
