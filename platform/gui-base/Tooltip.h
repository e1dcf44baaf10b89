// Tooltip: the text or visual shown beside a graphic while the pointer rests on it. The GUI base keeps
// only what it shows; popping it up belongs to the window system's side.
#pragma once

#include "platform/gui-base/Graphic.h"

namespace orvo {

class Tooltip : public Object {
  ORVO_MADE_BY_MAKE(Tooltip)
  ~Tooltip() override;
  // One positional argument: what the tooltip shows (a Visual, or a value converted to one; a String
  // becomes a text graphic). Without one it shows nothing.
  void init(Args& args) override;

  Visual* contents() const { return contents_.get(); }
  void set_contents(const Any& v);
  // The text of the contents ("" when none).
  String get_text() const { return contents_ ? contents_->get_text() : String(); }

private:
  Ref<Visual> contents_;
};

}  // namespace orvo
