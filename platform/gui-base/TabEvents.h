// The events of tab controls: TabPaneShown and TabPaneHidden are queued on a pane when its control starts
// or stops showing it; CurrentPaneChanged on a control that shows one pane at a time when that pane
// changes.
//
// All three are queued (enqueue_event), never delivered inside the call that causes them. Visual has no
// method of its own for them: attached handlers hear them, then EventTarget::on_event.
#pragma once

#include "platform/gui-base/GuiEvents.h"

namespace orvo {

class TabPaneShown : public GuiEvent {
public:
  ~TabPaneShown() override;
};

class TabPaneHidden : public GuiEvent {
public:
  ~TabPaneHidden() override;
};

class CurrentPaneChanged : public GuiEvent {
public:
  ~CurrentPaneChanged() override;
};

}  // namespace orvo
