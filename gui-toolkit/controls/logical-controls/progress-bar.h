// ProgressBar: how far a task has come, as a double between min_value and max_value, or, with
// indeterminate? set, only that something is going on. The application sets the value; the bar never
// takes the focus.
//
// While determinate the value is kept within [min_value, max_value] (a NaN is stored as it is and counts
// as 0 percent). While indeterminate the value and the ends are stored unchecked; turning it off checks
// the ends and moves the value inside them with events.
//
// Events: unlike the other value controls the bar delivers ValueChanged and ValueFinished at once, through
// its own handle_event, reusing one event object of each kind. set_value_with_events compares the request
// with the current value (not the clamped result), so a request that clamps to the current value still
// announces a change.
//
// update_view lets a long computation have the bar redrawn at a bounded rate: the whole view at most every
// 0.5 s, the bar itself at most every 0.05 s (or whenever immediate? is asked for).
#pragma once

#include "gui-toolkit/controls/logical-controls/shared.h"

namespace orvo {

class ProgressBar : public DoubleValueControlFrame {
  ORVO_MADE_BY_MAKE(ProgressBar)
  // Local options.
  static const OptionKey& indeterminate_option;      // "indeterminate?", bool, false
  static const OptionKey& caption_option;            // "caption", String, ""
  static const OptionKey& caption_placement_option;  // "caption-placement": "above", "inline" (default), "below"
  static const OptionKey& progress_color_option;     // "progress-color": a fill pattern (process default: a green gradient)
  static const OptionKey& determinate_skin_option;   // "determinate-skin", any, null
  static const OptionKey& indeterminate_skin_option; // "indeterminate-skin", any, null
  static const OptionKey& progress_frame_skin_option;  // "progress-frame-skin", any, null

  // Keywords: min-value (0.0), max-value (1.0), value (the min-value given), ui-object; then the rest.
  // Ends that are equal or inverted raise "The minimum value must be less than the maximum value.".
  void init(Args& args) override;

  // --- own operations
  virtual double min_value() const { return min_value_; }
  // Inverted ends raise "The minimum value cannot be greater than the maximum value." and store nothing.
  // A minimum above the value moves the value up to it, with events.
  virtual void set_min_value(double m);
  virtual double max_value() const { return max_value_; }
  // As set_min_value; a maximum below the value moves the value down to it, with events.
  virtual void set_max_value(double m);
  // ValueChanged when v differs from the current value (or either is a NaN), then ValueFinished; both
  // delivered before this returns.
  virtual void set_value_with_events(double v);
  // 0 while indeterminate or for a NaN value; 100 when the ends are equal; else the position between the
  // ends in percent, rounded to the nearest (halves away from zero).
  virtual int percent_complete() const;

  // Raises "The minimum value cannot be greater than the maximum value." when min > max.
  void validate_values(double min, double max) const;
  enum class Immediate : bool { no, yes };
  void update_view(Immediate immediate = Immediate::no);
  bool indeterminate() const { return get_bool(indeterminate_option); }

  // --- the value-control protocol
  double value() const override { return value_; }
  // Nothing when v equals the value (a NaN never does); clamped while determinate.
  void set_value(const double& v) override;
  void unset_value() override { set_value(min_value_); }
  bool has_value() const override { return !indeterminate(); }

  // --- the rest
  bool become_active(bool forward = true) override { return false; }
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "ProgressBar"); }

private:
  double clamp_to_bounds(double v) const;
  void deliver(Event& e);
  void on_visual_option(const Any&) { react_to_visual_change(); }
  void on_indeterminate_changed(const Any& v);
  void check_indeterminate(const Any& v);
  void check_caption_placement(const Any& v);

  double min_value_ = 0.0;
  double max_value_ = 1.0;
  double value_ = 0.0;
  double self_time_ = 0;  // clock seconds of the last redraw the bar asked for itself
  double view_time_ = 0;  // clock seconds of the last redraw the bar asked of the whole view
  Ref<ValueChanged> value_changed_event_;
  Ref<ValueFinished> value_finished_event_;
};

// Installs the process-wide default of `progress-color` (called by the package initializer).
void install_progress_bar_defaults();

}  // namespace orvo
