// FontGraphic: a graphic that draws text in the font its options name.
//
// The nonlocal options font-family, font-size, font-weight, font-style and display-context make the font
// and the measures; when any of them changes, note_font_changed runs (a text graphic drops its layout
// there). enabled?, disabled-text-sunken? and disabled-color only change how the text looks: a change
// asks for a redraw.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/gui-base/DisplayContext.h"
#include "platform/gui-base/Graphic.h"

namespace orvo {

class FontGraphic : public Graphic {
  ORVO_MADE_BY_MAKE(FontGraphic)
  ~FontGraphic() override;
  // The font of the options: family (a String), size (a Distance), weight and style (null: normal).
  Ref<Font> font() const;
  // The option's display context, else the thread's default one.
  DisplayContext& display_context() const;

  // Option handlers (public so the option machinery can name them).
  void on_font_option_changed(const Any&) { note_font_changed(); }
  void on_look_option_changed(const Any&) { request_draw(); }

protected:
  virtual void note_font_changed() {}
};

}  // namespace orvo
