// ScrollBox: shows one child through a viewport and scrolls it with a horizontal and a vertical
// Scrollbar; CornerFill boxes fill the spaces the scrollbars leave free.
//
// Units: the box's options and positions are Distances; the scrollbars count points (a scrollbar value v
// stands for v * 1pt).
//
// After each layout round the box sets both scrollbars from the viewport (set_scroll_sizes): the range is
// the content size (widened by a whole view at both ends with expanded bounds), the thumb is the visible
// size, and the unit and block sizes follow the size options (set_scroll_units). A scrollbar that is not
// needed is disabled and moved to 0 the first time in a layout pass; once enabled within a pass it stays.
// Every scrollbar Adjustment moves the viewport origin, so the viewport always shows the scrollbar
// positions. Keys, the wheel, drags passing over the edges and pan gestures scroll through the scrollbars'
// own operations, whose clamping keeps every position in range.
//
// A pan moves an axis only while that axis is panning (its `hscroll?`/`vscroll?` was on when the gesture
// began), from the position it had then.
#pragma once

#include <optional>

#include "gui-toolkit/controls/logical-controls/scrollbar.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/Grid.h"
#include "platform/gui-base/Viewport.h"

namespace orvo {

class ScrollBox;

// Fills the space beside the end of a scrollbar (or the corner, without one) in the scrollbar's colour.
class CornerFill : public Box, public GridSizeWish {
  ORVO_MADE_BY_MAKE(CornerFill)
  // Positional: the scroll box; keyword scrollbar (one of the box's scrollbars, or null); the rest as Box.
  void init(Args& args) override;

  Scrollbar* hscroll() const;
  Scrollbar* vscroll() const;
  // The filler follows the horizontal scrollbar; without a scrollbar, when the box has no horizontal one.
  bool associated_with_hscroll() const;
  ORVO_NAME(CornerFill::associated_with_hscroll, "associated-with-hscroll?");
  // Sizes the filler from which scrollbars are shown (see ScrollBox).
  void adjust_size();
  // background := the control-color of its scrollbar (the box's vertical one for the corner).
  void sync_control_color();

  ScrollBox* scrollbox() const { return scrollbox_; }
  Scrollbar* scrollbar() const { return scrollbar_.get(); }
  // A filler wishes for no room; the size it gets comes from its width and height options.
  std::optional<Distance> wished_width() const override { return Distance{}; }
  std::optional<Distance> wished_height() const override { return Distance{}; }

  void on_control_color_changed(const Any&) { sync_control_color(); }

private:
  static const OptionKey& control_color_hook_;
  static const OptionKey& changeable_hook_;
  ScrollBox* scrollbox_ = nullptr;  // the box owns us (through its main panel)
  Ref<Scrollbar> scrollbar_;
};

class ScrollBox : public ViewportBox, public ScrollerInterface {
  ORVO_MADE_BY_MAKE(ScrollBox)
  // Local options.
  static const OptionKey& hscroll_option;                   // "hscroll?", bool, true
  static const OptionKey& vscroll_option;                   // "vscroll?", bool, true
  static const OptionKey& reserve_corner_option;            // "reserve-corner?", bool, false
  static const OptionKey& take_focus_option;                // "take-focus?", bool, false
  static const OptionKey& accept_focus_option;              // "accept-focus?", bool, true
  static const OptionKey& expanded_hscroll_bounds_option;   // "expanded-hscroll-bounds?", bool, false
  static const OptionKey& expanded_vscroll_bounds_option;   // "expanded-vscroll-bounds?", bool, false
  static const OptionKey& always_disable_hscroll_option;    // "always-disable-hscroll?", bool, false
  static const OptionKey& always_disable_vscroll_option;    // "always-disable-vscroll?", bool, false
  static const OptionKey& hunitsize_option;                 // "hunitsize", Distance >= 0m, 0m
  static const OptionKey& vunitsize_option;                 // "vunitsize", Distance >= 0m, 0m
  static const OptionKey& hblocksize_option;                // "hblocksize", Distance >= 0m, 0m
  static const OptionKey& vblocksize_option;                // "vblocksize", Distance >= 0m, 0m
  static const OptionKey& hscroll_quantized_option;         // "hscroll-quantized?", bool, false
  static const OptionKey& vscroll_quantized_option;         // "vscroll-quantized?", bool, false
  static const OptionKey& shrink_hscroll_option;            // "shrink-hscroll?", bool, true
  static const OptionKey& shrink_vscroll_option;            // "shrink-vscroll?", bool, true

  // Keyword: viewport-class (default Viewport); the rest as ViewportBox (the child, options, handlers).
  void init(Args& args) override;
  ~ScrollBox() override;

  // --- own operations
  virtual bool have_vscroll() const { return using_vscroll_; }
  virtual bool have_hscroll() const { return using_hscroll_; }
  void set_scroll_sizes(const GRect& visible) override;
  void set_scroll_units();
  // Moves each axis given a coordinate of 0 or more; a negative one leaves its axis alone.
  virtual void scroll_to(Distance x = pt(-1), Distance y = pt(-1));
  virtual Ref<Grid> create_main_panel();
  virtual Ref<Scrollbar> create_hscroll();
  virtual Ref<Scrollbar> create_vscroll();
  // The preference e, its minimum raised to the room the scrollbars need when e compressed at compression
  // order -10 is shorter (never above e's preferred size); remembered as the last one handed out.
  virtual Ref<OriginElastic> adjust_width_preference(const Ref<OriginElastic>& e);
  virtual Ref<OriginElastic> adjust_height_preference(const Ref<OriginElastic>& e);
  // The content's size (its width or height option, else 0, compressible to 0) plus the other scrollbar's
  // thickness, through the adjustment above.
  Ref<OriginElastic> get_width_preference();
  Ref<OriginElastic> get_height_preference();
  const Ref<OriginElastic>& wpref() const { return wpref_; }
  const Ref<OriginElastic>& hpref() const { return hpref_; }
  virtual void descendant_suggests_key_focus_request();
  virtual Scrollbar& get_hscroll() const { return *hscroll_; }
  virtual Scrollbar& get_vscroll() const { return *vscroll_; }
  // Scrolls to v's position in the content (one axis only, when asked).
  virtual void scroll_to_object(const Graphic& v, bool vertical_only = false, bool horizontal_only = false);

  // --- ScrollerInterface
  Distance vertical_position() const override;
  void set_vertical_position(Distance p) override;
  Distance min_vertical_position() const override;
  Distance max_vertical_position() const override;
  Distance horizontal_position() const override;
  void set_horizontal_position(Distance p) override;
  Distance min_horizontal_position() const override;
  Distance max_horizontal_position() const override;
  GRect get_viewport_bounds() const override { return ViewportBox::get_viewport_bounds(); }
  void scroll_to_include_relative_point(const Graphic& v, std::optional<Distance> x, std::optional<Distance> y,
                                        double min_window = 0.0, double max_window = 1.0) override;

  // --- layout and input
  void set_size(const LayoutContext& lc, const GRect& bounds) override;
  // Printing: the viewport ends its pagination.
  virtual void end_pagination();
  void on_pointer_press(PointerPress& e) override;
  void on_pointer_scroll(PointerScroll& e) override;
  void on_drag_over(DragOver& e) override;
  void on_key_press(KeyPress& e) override;
  void on_gesture_begin(GestureBegin& e) override;
  void on_gesture_pan(GesturePan& e) override;
  void on_gesture_end(GestureEnd& e) override;
  String style_element() const override;

  CornerFill* h_corner() const { return h_corner_.get(); }
  CornerFill* v_corner() const { return v_corner_.get(); }
  CornerFill* corner() const { return corner_.get(); }
  const std::optional<GRect>& last_bounds() const { return bounds_; }
  bool panning_h() const { return panning_h_; }
  bool panning_v() const { return panning_v_; }
  bool got_initial_key_focus() const { return got_initial_key_focus_; }
  // The Action queued after every run of set_scroll_sizes (one object, queued each time).
  Action& cached_action_event() const { return *cached_action_event_; }

  // Option handlers (public for the option declarations).
  void on_hscroll_changed(const Any& v);
  void on_vscroll_changed(const Any& v);
  void on_box_layout_option(const Any&) { request_layout(); }
  void on_viewport_layout_option(const Any&) { viewport().request_layout(); }
  void on_size_option(const Any&) { set_scroll_units(); }
  void on_hquantized_changed(const Any& v) { hscroll_->set_option(Scrollbar::quantized_option, v); }
  void on_vquantized_changed(const Any& v) { vscroll_->set_option(Scrollbar::quantized_option, v); }
  void on_shrink_hscroll_changed(const Any& v);
  void on_shrink_vscroll_changed(const Any& v);
  void on_focus_manager_changed(const Any& v);
  void on_display_context_changed(const Any& v);

private:
  static const OptionKey& focus_manager_hook_;
  static const OptionKey& display_context_hook_;
  bool accepts_focus() const { return get_bool(accept_focus_option); }
  // Whether a scrollbar is needed and, when it is not, the once-per-pass disabling.
  void enable_if_needed(Scrollbar& s, bool needed, bool always_disable, bool& was_disabled);
  // One unit or block move for the wheel: back only above min, forward only below the top.
  bool wheel_scroll(Scrollbar& s, const PointerScroll& e);

  std::optional<Distance> requested_vertical_position_;    // waiting for the first layout
  std::optional<Distance> requested_horizontal_position_;
  double pan_starting_h_ = -1.0;
  double pan_starting_v_ = -1.0;
  Ref<Scrollbar> hscroll_;
  Ref<Scrollbar> vscroll_;
  Ref<OriginElastic> wpref_ = OriginElastic::zero();  // the last preferences handed out
  Ref<OriginElastic> hpref_ = OriginElastic::zero();
  std::optional<GRect> bounds_;  // the bounds last given to set_size
  Ref<CornerFill> h_corner_;
  Ref<CornerFill> v_corner_;
  Ref<CornerFill> corner_;
  Ref<Action> cached_action_event_;
  std::vector<std::pair<Scrollbar*, EventTarget::HandlerId>> handler_ids_;  // ours on the scrollbars
  double pan_cumulative_h_delta_ = 0;  // device pixels panned since the gesture began
  double pan_cumulative_v_delta_ = 0;
  bool using_vscroll_ = true;
  bool using_hscroll_ = true;
  bool shrink_hscroll_ = true;
  bool shrink_vscroll_ = true;
  bool got_initial_key_focus_ = false;
  bool hscroll_was_disabled_ = false;  // both live for one layout pass
  bool vscroll_was_disabled_ = false;
  bool panning_h_ = false;
  bool panning_v_ = false;
};

}  // namespace orvo
