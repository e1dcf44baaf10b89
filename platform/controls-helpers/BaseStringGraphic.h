// BaseStringGraphicOf<T>: the part every text graphic shares, whatever its text type T (a String, a rich
// text): the contents, the highlighted stretch, the stretches marked with a dashed underline, the cached
// height preference, and the caret protocol the look and feel's text UIs call.
//
// The highlighted stretch is [highlight-start, highlight-limit), empty when start >= limit (both start at
// -1). Setters store what they are given and ask for a redraw; drawing checks the stretch against the text.
// A font option change drops the cached layout (reset-cached-items).
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/gui-base/Background.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/FontGraphic.h"
#include "platform/gui-base/Viewport.h"

namespace orvo {

// A caret's place: x from the graphic's left edge, y its line's baseline.
struct CaretPosition {
  Distance x, y;
};
// The caret drawn: top left corner, width and height.
struct CaretRectangle {
  Distance x, y, width, height;
};
// What the template answers for get-default-font-metrics: the graphic's font's extents.
struct FontExtents {
  Distance ascent, descent;
};

// The highlight colours used when the options hold none.
inline constexpr std::uint32_t default_highlight_color = 0xFFFFFFFFu;
inline constexpr std::uint32_t default_highlight_background = 0xFF3875D7u;

template <class T>
class BaseStringGraphicOf : public FontGraphic {
public:
  virtual Ref<T> contents() const { return contents_; }
  virtual void set_contents(Ref<T> c) {
    contents_ = std::move(c);
    reset_cached_items();
  }
  // Drops the cached height preference and asks for a new layout.
  virtual void reset_cached_items() {
    cached_height_pref_ = nullptr;
    request_layout();
  }

  int highlight_start() const { return highlight_start_; }
  virtual void set_highlight_start(int i) {
    highlight_start_ = i;
    request_draw();
  }
  int highlight_limit() const { return highlight_limit_; }
  virtual void set_highlight_limit(int i) {
    highlight_limit_ = i;
    request_draw();
  }
  // Consecutive pairs (start, limit); none when not set.
  const std::optional<std::vector<int>>& underline_ranges() const { return underline_ranges_; }
  virtual void set_underline_ranges(std::optional<std::vector<int>> r) {
    underline_ranges_ = std::move(r);
    request_draw();
  }

  // The option selected-background as a background, and selected-color as a fill pattern.
  virtual Ref<Background> highlight_background() const {
    Any v = get_option(opt::selected_background);
    if (v.is_null()) return make<Background>(make<FillPattern>(default_highlight_background));
    return Background::from_any(v);
  }
  virtual Ref<FillPattern> highlight_color() const {
    Any v = get_option(opt::selected_color);
    if (v.is_null()) return make<FillPattern>(default_highlight_color);
    return FillPattern::from_any(v);
  }
  virtual Distance caret_width() const { return display_context().caret_width(); }

  virtual CaretPosition get_position_for_caret_index(int index, bool bias_backwards = false) = 0;
  // (index, past the line's end?)
  virtual std::pair<int, bool> get_caret_index_for_position(Distance x, Distance y) = 0;
  virtual FontExtents get_default_font_metrics() const {
    auto f = font();
    const auto& m = display_context().font_metrics();
    return {m.ascent(*f), m.descent(*f)};
  }
  virtual CaretRectangle get_caret_rectangle(int index, bool bias_backwards = false) = 0;
  // Asks the scrolling box the graphic is shown in (the nearest ancestor that scrolls) to bring the caret
  // rectangle into view; nothing when there is none.
  virtual void scroll_to_include_caret_index(int index, bool bias_backwards = false) {
    CaretRectangle r = get_caret_rectangle(index, bias_backwards);
    for (Graphic* g = parent(); g; g = g->parent()) {
      if (auto* s = dynamic_cast<ScrollerInterface*>(g)) {
        s->scroll_to_include_relative_point(*this, r.x, r.y);
        s->scroll_to_include_relative_point(*this, Distance{r.x.metres + r.width.metres},
                                            Distance{r.y.metres + r.height.metres});
        return;
      }
    }
  }

  String get_text() const override { return contents_ ? contents_->to_String() : String(); }
  // The cached height preference, or null.
  const Ref<OriginElastic>& cached_height_pref() const { return cached_height_pref_; }

protected:
  void note_font_changed() override { reset_cached_items(); }

  Ref<T> contents_;
  Ref<OriginElastic> cached_height_pref_;
  int highlight_start_ = -1, highlight_limit_ = -1;
  std::optional<std::vector<int>> underline_ranges_;
};

}  // namespace orvo
