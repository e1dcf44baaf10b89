// Scrollbar: a scroll position (a double, in points) between the options `min` and `max`, with a thumb
// whose length stands for the visible part of what is scrolled.
//
// Position rules (get_adjusted_value, the one clamp every move goes through): the top position is
// max - adjusted_thumb_length. With quantized? and a unitsize above 0, a position at or above the top is
// the top, at or below min is min, and any other is rounded to the nearest whole multiple of unitsize
// (counted from 0, not from min). The result is then clamped to [min, top], min winning when the thumb is
// longer than the range. Positive infinity is stored as it is and means "at the end": it reads back as
// the adjusted max and follows later changes of max. A NaN position is ignored: the position stays.
//
// Events: every change of the read-back position by more than 2.220446049250313e-16 from the last one
// announced (last_value) delivers an Adjustment at once through handle_event (never queued; one object is
// kept for reuse), once the scrollbar is initialized. Outside a drag (is_adjusting false) an
// AdjustmentFinished follows each Adjustment; during a drag it waits until the drag ends, and comes once
// if any Adjustment was delivered meanwhile.
//
// The thickness follows the user preference "scrollbar-thickness" unless the local `thickness` option is
// set; either is rounded to the display context's device pixels.
#pragma once

#include <memory>

#include "gui-toolkit/controls/logical-controls/shared.h"
#include "package-frame/Names.h"
#include "platform/gui-base/LayoutSpecs.h"

namespace orvo {

class Scrollbar;
class DisplayContext;

namespace opt {
// Nonlocal option for the look and feel of scrollbars.
extern const OptionKey& minimum_thumb_length;  // "minimum-thumb-length", Distance, 5pt
}  // namespace opt

// Tells its scrollbar of every change of the user preferences; stops observing when destroyed.
class ScrollbarPreferencesObserver : public Observer {
public:
  explicit ScrollbarPreferencesObserver(Scrollbar& sb);
  Scrollbar& sb() const { return *sb_; }
  void handle_observer_message(Observable& sender, const Any& message) override;

private:
  Scrollbar* sb_;  // the scrollbar owns us
};

class Scrollbar : public MultiUIControlFrame, public GridSizeWish {
  ORVO_MADE_BY_MAKE(Scrollbar)
  // Local options.
  static const OptionKey& direction_option;              // "direction": "vertical" (default) or "horizontal"
  static const OptionKey& min_option;                    // "min", double, 0.0
  static const OptionKey& max_option;                    // "max", double, 100.0
  static const OptionKey& thumb_length_option;           // "thumb-length", double, 0.0
  static const OptionKey& unitsize_option;               // "unitsize", double, 1.0
  static const OptionKey& quantized_option;              // "quantized?", bool, false
  static const OptionKey& blocksize_option;              // "blocksize", double, 10.0
  static const OptionKey& shrink_when_disabled_option;   // "shrink-when-disabled?", bool, false
  static const OptionKey& thickness_option;              // "thickness", a Distance, 12pt
  static const OptionKey& multi_unit_scroll_option;      // "multi-unit-scroll?", bool, false
  static const OptionKey& channel_skin_option;           // "channel-skin", any, null
  static const OptionKey& thumb_skin_option;             // "thumb-skin", any, null

  // Keywords: ui-object, value (a double; default the `min` option as set by the rest arguments); the rest.
  void init(Args& args) override;

  // --- own operations
  virtual bool is_adjusting() const { return is_adjusting_; }
  virtual void set_is_adjusting(bool adjusting);
  ORVO_NAME(Scrollbar::is_adjusting, "is-adjusting?");
  virtual double adjusted_thumb_length() const { return thumb_length_; }
  virtual Distance effective_thickness() const { return thickness_; }
  // The shortest the scrollbar can be along its direction: its `minimum-thumb-length`.
  virtual Distance minimum_length() const;
  // Moves to v through get_adjusted_value (positive infinity is kept as "at the end"; NaN is ignored).
  virtual void set_scroll_value(double v);
  // The stored position; positive infinity reads as the adjusted max.
  virtual double get_scroll_value() const;
  // Announces the current position when it differs from last_value; answers whether a handler consumed
  // the Adjustment.
  virtual bool fire_adjustment();
  // Moves the least that brings x into the band [v + a * t, v + b * t] of the current position v and the
  // thumb length t.
  virtual void set_to_include(double x, double a = 0.0, double b = 1.0);
  virtual void scroll_by_units(int n);
  virtual void scroll_by_blocks(int n);

  // The position v clamped (and quantized) as a stored position must be.
  double get_adjusted_value(double v) const;
  double last_value() const { return last_value_; }
  bool initialized() const { return initialized_; }
  Orientation direction() const;
  double min() const { return get_double(min_option); }
  double max() const { return get_double(max_option); }
  double thumb_length() const { return get_double(thumb_length_option); }
  double unitsize() const { return get_double(unitsize_option); }
  double blocksize() const { return get_double(blocksize_option); }
  bool quantized() const { return get_bool(quantized_option); }
  bool multi_unit_scroll() const { return get_bool(multi_unit_scroll_option); }
  // The thickness again from the option or the preference, rounded for dc (null: the scrollbar's own).
  void adjust_thickness(DisplayContext* dc = nullptr);
  void note_preference_changed(const String& name);

  // --- the rest
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "Scrollbar"); }
  String test_type_name() const override { return test_type_names::slider; }
  Any get_test_property(const String& name) const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;
  // Across a grid cell a scrollbar wishes for its thickness, or for nothing when it shrinks while disabled.
  std::optional<Distance> wished_width() const override;
  std::optional<Distance> wished_height() const override;

  // Option handlers (public for the option declarations).
  void on_bounds_changed(const Any&);
  void on_thumb_length_changed(const Any& v) { recompute_thumb_length(v.as_double()); }
  void on_units_changed(const Any&) { recompute_thumb_length(thumb_length()); }
  void on_state_option(const Any&) { react_to_state_change(); }
  void on_thickness_changed(const Any&) { adjust_thickness(); }
  void on_display_context_changed(const Any& v);

private:
  static const OptionKey& display_context_hook_;
  void check_thickness(const Any& v);
  void recompute_thumb_length(double t);
  std::optional<Distance> wished_thickness() const;
  void deliver_adjustment_finished();

  // value_ is min <= value_ <= max - thumb_length_ (min winning) or +infinity, and never NaN.
  double value_ = 0.0;
  double last_value_ = -1.0;     // the position last announced
  double thumb_length_ = 0.0;    // thumb-length after quantizing
  Distance thickness_{};         // as a display distance
  Ref<Adjustment> adjustment_event_;
  Ref<AdjustmentFinished> adjustment_finished_event_;
  std::unique_ptr<ScrollbarPreferencesObserver> preference_observer_;
  bool initialized_ = false;
  bool is_adjusting_ = false;
  bool pending_adjustment_event_finished_ = false;  // an Adjustment was delivered during this drag
};

}  // namespace orvo
