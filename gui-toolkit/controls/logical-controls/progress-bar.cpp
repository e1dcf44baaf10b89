/*
 * Holds a double value between two ends, turns it into a percentage and announces changes
 * synchronously. Plain set_value stores without events; moving an end past the value, or leaving
 * the indeterminate mode with the value outside the ends, goes through the announcing path. The
 * mode decides whether values are clamped and ends checked, so its option is checked before it is
 * stored and acted on afterwards. Redraws requested by a busy computation are throttled by two
 * clock readings.
 */
#include "gui-toolkit/controls/logical-controls/progress-bar.h"
#include "platform/core/ClassRegistry.h"

#include <algorithm>
#include <cmath>

#include "gui-toolkit/controls/logical-controls/progress-bar-ui.h"
#include "platform/core/Clock.h"
#include "package-frame/Names.h"
#include "platform/core/Message.h"
#include "platform/graphics/Gradient.h"
#include "platform/gui-base/View.h"

namespace orvo {

// ---- options --------------------------------------------------------------------------------------------

const OptionKey& ProgressBar::indeterminate_option = declare_option<ProgressBar>(
    "indeterminate?", OptionScope::local, Type::bool_type(), false, &ProgressBar::on_indeterminate_changed,
    &ProgressBar::check_indeterminate);
ORVO_NAME(ProgressBar::indeterminate_option, "[local-option ProgressBar.indeterminate?]");
const OptionKey& ProgressBar::caption_option = declare_option<ProgressBar>(
    "caption", OptionScope::local, Type::string_type(), String(), &ProgressBar::on_visual_option);
ORVO_NAME(ProgressBar::caption_option, "[local-option ProgressBar.caption]");
const OptionKey& ProgressBar::caption_placement_option = declare_option<ProgressBar>(
    "caption-placement", OptionScope::local, Type::string_type(), String("inline"), nullptr,
    &ProgressBar::check_caption_placement);
ORVO_NAME(ProgressBar::caption_placement_option, "[local-option ProgressBar.caption-placement]");
// The check converts the value and drops the result: all that counts is whether the conversion
// raises. A new colour changes only the look, so the handler asks for a visual update.
const OptionKey& ProgressBar::progress_color_option = declare_option_fn<ProgressBar>(
    "progress-color", OptionScope::local, Type::any_type(), Any(),
    [](ProgressBar& b, const Any&) { b.react_to_visual_change(); },
    [](ProgressBar&, const Any& v) { FillPattern::from_any(v); });
ORVO_NAME(ProgressBar::progress_color_option, "[local-option ProgressBar.progress-color]");
const OptionKey& ProgressBar::determinate_skin_option =
    declare_option<ProgressBar>("determinate-skin", OptionScope::local, Type::any_type(), Any());
ORVO_NAME(ProgressBar::determinate_skin_option, "[local-option ProgressBar.determinate-skin]");
const OptionKey& ProgressBar::indeterminate_skin_option =
    declare_option<ProgressBar>("indeterminate-skin", OptionScope::local, Type::any_type(), Any());
ORVO_NAME(ProgressBar::indeterminate_skin_option, "[local-option ProgressBar.indeterminate-skin]");
const OptionKey& ProgressBar::progress_frame_skin_option =
    declare_option<ProgressBar>("progress-frame-skin", OptionScope::local, Type::any_type(), Any());
ORVO_NAME(ProgressBar::progress_frame_skin_option, "[local-option ProgressBar.progress-frame-skin]");

void install_progress_bar_defaults() {
  auto spectrum = Spectrum::from_endpoints(FillPattern::from_string(String("#2ED331")),
                                           FillPattern::from_string(String("#ABEDAC")));
  Ref<FillPattern> green = make<LinearGradientFillPattern>(RelativePoint{0, 1}, RelativePoint{0, 0}, spectrum);
  const_cast<OptionKey&>(ProgressBar::progress_color_option).set_process_default(Any(green));
}

void ProgressBar::check_caption_placement(const Any& v) {
  if (!(v == Any("above") || v == Any("inline") || v == Any("below"))) error("Unknown caption-placement.");
}

// Turning indeterminate? off checks the ends before the option is stored.
void ProgressBar::check_indeterminate(const Any& v) {
  // The option is not stored yet, so indeterminate() still gives the old mode and only a real
  // switch from on to off is checked. With ends 0 and 1, set_min_value(5) passes unchecked while
  // indeterminate; turning the mode off then raises here and the bar stays indeterminate.
  if (!v.as_bool() && indeterminate()) validate_values(min_value_, max_value_);
}

void ProgressBar::on_indeterminate_changed(const Any& v) {
  // By now the option is stored, so set_value clamps again. A value of 7 with ends 0 and 1 becomes
  // 1, with events; a value already inside causes none.
  if (!v.as_bool()) {
    double inside = clamp_to_bounds(value_);
    if (inside != value_) set_value_with_events(inside);
  }
  react_to_state_change();
}

// ---- construction ---------------------------------------------------------------------------------------

void ProgressBar::init(Args& args) {
  double min = args.take_or("min-value", 0.0).as_double();
  double max = args.take_or("max-value", 1.0).as_double();
  double value = args.take_or("value", min).as_double();
  self_time_ = view_time_ = Clock::current().now();
  // Both events must exist before the base init, because option handlers that run there can reach
  // set_value_with_events, which dereferences them.
  value_changed_event_ = make<ValueChanged>();
  value_finished_event_ = make<ValueFinished>();
  set_option(opt::avoid_page_break, true);
  // Written as a negated less-than so that a NaN end is refused too, not only equal or inverted
  // ends.
  if (!(min < max)) error("The minimum value must be less than the maximum value.");
  min_value_ = min;
  max_value_ = max;
  value_ = value;
  set_option(opt::takes_focus, false);
  set_option(opt::discrete_select_in_range, false);
  DoubleValueControlFrame::init(args);
  // The mode is known only once the base init has applied the options, so clamping waits until
  // here. With ends 0 and 1, a given value of 3 silently becomes 1, or stays 3 when indeterminate.
  if (!indeterminate()) {
    validate_values(min_value_, max_value_);
    value_ = clamp_to_bounds(value_);
  }
  react_to_state_change();
}

// ---- value and ends -------------------------------------------------------------------------------------

double ProgressBar::clamp_to_bounds(double v) const {
  // A NaN fails both comparisons and comes back unchanged.
  if (v < min_value_) return min_value_;
  if (v > max_value_) return max_value_;
  return v;
}

void ProgressBar::set_value(const double& v) {
  if (v == value_) return;
  value_ = indeterminate() ? v : clamp_to_bounds(v);
  react_to_state_change();
}

void ProgressBar::validate_values(double min, double max) const {
  if (min > max) error("The minimum value cannot be greater than the maximum value.");
}

void ProgressBar::set_min_value(double m) {
  if (indeterminate()) {
    min_value_ = m;
    return;
  }
  validate_values(m, max_value_);
  // Stored before the value moves, so that handlers of the change events already read the new
  // minimum. With ends 0 and 10 and value 2, a minimum of 4 moves the value to 4.
  min_value_ = m;
  if (m > value_) set_value_with_events(m);
  react_to_state_change();
}

void ProgressBar::set_max_value(double m) {
  if (indeterminate()) {
    max_value_ = m;
    return;
  }
  validate_values(min_value_, m);
  // The same order as for the minimum: with value 8, a new maximum of 6 is stored first and then
  // pulls the value down to 6.
  max_value_ = m;
  if (value_ > m) set_value_with_events(m);
  react_to_state_change();
}

// ---- events ---------------------------------------------------------------------------------------------

void ProgressBar::deliver(Event& e) {
  // The event object is reused, so a consumed mark left by the previous delivery has to be
  // cleared.
  e.set_consumed(false);
  handle_event(e);
}

void ProgressBar::set_value_with_events(double v) {
  // A handler may drop the last outside reference to the bar; this one keeps it alive until both
  // events are delivered.
  Ref<ProgressBar> keep(this);
  if (v != value_ || std::isnan(v) || std::isnan(value_)) {
    set_value(v);
    deliver(*value_changed_event_);
  }
  deliver(*value_finished_event_);
}

int ProgressBar::percent_complete() const {
  if (!has_value() || std::isnan(value_)) return 0;
  // Equal ends are allowed after construction and would divide by zero below.
  if (min_value_ == max_value_) return 100;
  // Ends 0 and 8 with value 1 give 12.5, which rounds to 13.
  double p = 100 * (value_ - min_value_) / (max_value_ - min_value_);
  if (std::isnan(p)) return 0;  // infinite ends
  return static_cast<int>(std::round(std::clamp(p, 0.0, 100.0)));
}

// ---- view updates and UI --------------------------------------------------------------------------------

void ProgressBar::update_view(Immediate immediate) {
  View* view = view_of(*this);
  if (!view) return;
  double now = Clock::current().now();
  // A redraw of the whole view covers the bar too, so it resets both times. If both were last set
  // at 10.0, a call at 10.03 does nothing unless immediate, one at 10.3 redraws the bar at once,
  // and one at 10.5 requests the whole view.
  if (now - view_time_ >= 0.5) {
    self_time_ = view_time_ = now;
    view->request_redraw_all();
  } else if (immediate == Immediate::yes || now - self_time_ >= 0.05) {
    self_time_ = now;
    request_draw();
    view->update_now();
  }
}

Ref<Graphic> ProgressBar::create_default_ui_object() {
  return create_default_ui_object_for<ProgressBar, PlaceholderProgressBarUI>();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(ProgressBar, method("percent-complete", [](ProgressBar& b) { return b.percent_complete(); }));

}  // namespace orvo
