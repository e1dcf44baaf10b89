// Sections: options | construction | positions | moves | events | thickness and preferences | layout,
// UI and test hooks
#include "gui-toolkit/controls/logical-controls/scrollbar.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "gui-toolkit/controls/logical-controls/scrollbar-ui.h"
#include "package-frame/Names.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Preferences.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

namespace {
// Two positions closer than this count as the same.
constexpr double position_epsilon = 2.220446049250313e-16;
// As a scroll position this means "at the end, wherever that is"; see get_scroll_value.
constexpr double infinity = std::numeric_limits<double>::infinity();
const char* const thickness_preference = "scrollbar-thickness";
}  // namespace

// ---- options --------------------------------------------------------------------------------------------

namespace opt {
const OptionKey& minimum_thumb_length =
    declare_option<Graphic>("minimum-thumb-length", OptionScope::nonlocal, Type::distance_type(), Distance::pt(5));
}  // namespace opt

const OptionKey& Scrollbar::direction_option = declare_option_fn<Scrollbar>(
    "direction", OptionScope::local, Type::string_type(), String("vertical"),
    [](Scrollbar& s, const Any&) { s.react_to_state_change(); },
    [](Scrollbar&, const Any& v) {
      // Other texts are refused here, so direction() may take whatever is not "horizontal" as
      // vertical.
      if (!(v == Any("horizontal") || v == Any("vertical"))) invalid_option_value("direction", v);
    });
namespace {
// A NaN bound, thumb or step would make every position NaN: refused like any other bad value.
std::function<void(Scrollbar&, const Any&)> refuse_nan(const char* name) {
  // The lambda keeps the pointer, not a copy of the text, so name must outlive the option, as a
  // string literal does.
  return [name](Scrollbar&, const Any& v) {
    // Infinity passes, which is why the roundings below avoid multiplying zero by the unit.
    if (std::isnan(v.as_double())) invalid_option_value(name, v);
  };
}
const OptionKey& double_option(const char* name, double def, void (Scrollbar::*handler)(const Any&)) {
  return declare_option_fn<Scrollbar>(name, OptionScope::local, Type::double_type(), def,
                                      [handler](Scrollbar& s, const Any& v) { (s.*handler)(v); }, refuse_nan(name));
}
}  // namespace

const OptionKey& Scrollbar::min_option = double_option("min", 0.0, &Scrollbar::on_bounds_changed);
const OptionKey& Scrollbar::max_option = double_option("max", 100.0, &Scrollbar::on_bounds_changed);
const OptionKey& Scrollbar::thumb_length_option =
    double_option("thumb-length", 0.0, &Scrollbar::on_thumb_length_changed);
const OptionKey& Scrollbar::unitsize_option = double_option("unitsize", 1.0, &Scrollbar::on_units_changed);
const OptionKey& Scrollbar::quantized_option = declare_option<Scrollbar>(
    "quantized?", OptionScope::local, Type::bool_type(), false, &Scrollbar::on_units_changed);
const OptionKey& Scrollbar::blocksize_option = double_option("blocksize", 10.0, &Scrollbar::on_state_option);
const OptionKey& Scrollbar::shrink_when_disabled_option = declare_option<Scrollbar>(
    "shrink-when-disabled?", OptionScope::local, Type::bool_type(), false, &Scrollbar::on_state_option);
// Any type, since a plain number is accepted as well as a Distance; check_thickness refuses the
// rest.
const OptionKey& Scrollbar::thickness_option = declare_option<Scrollbar>(
    "thickness", OptionScope::local, Type::any_type(), Distance::pt(12), &Scrollbar::on_thickness_changed,
    &Scrollbar::check_thickness);
const OptionKey& Scrollbar::multi_unit_scroll_option =
    declare_option<Scrollbar>("multi-unit-scroll?", OptionScope::local, Type::bool_type(), false);
const OptionKey& Scrollbar::channel_skin_option =
    declare_option<Scrollbar>("channel-skin", OptionScope::local, Type::any_type(), Any());
const OptionKey& Scrollbar::thumb_skin_option =
    declare_option<Scrollbar>("thumb-skin", OptionScope::local, Type::any_type(), Any());
ORVO_NAME(Scrollbar::display_context_hook_, "[{proc} inside Scrollbar]");
// The stored thickness is converted for one display context, so it has to be computed again when
// that changes.
const OptionKey& Scrollbar::display_context_hook_ =
    add_option_handler<Scrollbar>("display-context", OptionScope::nonlocal, &Scrollbar::on_display_context_changed);

void Scrollbar::check_thickness(const Any& v) { verify_any_is_distance_type(v, "thickness"); }

Orientation Scrollbar::direction() const {
  return get_option(direction_option) == Any("horizontal") ? Orientation::horizontal : Orientation::vertical;
}

// ---- construction ---------------------------------------------------------------------------------------

ScrollbarPreferencesObserver::ScrollbarPreferencesObserver(Scrollbar& sb) : sb_(&sb) { observe(prefs()); }

void ScrollbarPreferencesObserver::handle_observer_message(Observable&, const Any& message) {
  // Messages that are not a preference name are ignored.
  if (auto name = message.get_if<String>()) sb_->note_preference_changed(*name);
}

void Scrollbar::init(Args& args) {
  // Taken out first but applied only after the frame's init, because clamping needs the min, max
  // and thumb length given in the same arguments.
  std::optional<Any> value = args.take("value");
  set_option(opt::takes_focus, false);
  set_option(opt::selection_context, Any());
  MultiUIControlFrame::init(args);
  // initialized_ is still false, so fire_adjustment notes the starting position without sending an
  // event.
  set_scroll_value(value ? value->as_double() : min());
  preference_observer_ = std::make_unique<ScrollbarPreferencesObserver>(*this);
  adjust_thickness();
  initialized_ = true;
}

// ---- positions ------------------------------------------------------------------------------------------

double Scrollbar::get_adjusted_value(double v) const {
  // The position is the thumb's leading edge, so it ends one thumb length before max: with 0 to
  // 100 and a thumb of 20, top is 80.
  const double top = max() - thumb_length_, lo = min(), u = unitsize();
  if (quantized() && u > 0) {
    // The ends are tested before rounding so that they stay reachable when they are no multiple of
    // the unit. With unit 30 and top 80, 80 stays 80, 70 becomes 60, and 76 rounds to 90 and is
    // cut back to 80. Multiples count from 0, not from min.
    if (v >= top) {
      v = top;
    } else if (v <= lo) {
      v = lo;
    } else {
      double k = std::round(v / u);
      v = k == 0 ? 0.0 : k * u;  // no 0 * infinity
    }
  }
  if (v > top) v = top;
  // Last, so min wins when the thumb is longer than the range: 0 to 10 with a thumb of 20 gives
  // top -10, and the position ends at 0.
  if (v < lo) v = lo;
  return v;
}

// A stored infinity is turned into a position at each call, so it follows the end: with a thumb of
// 20, raising max from 100 to 200 moves it from 80 to 180.
double Scrollbar::get_scroll_value() const { return value_ == infinity ? get_adjusted_value(max()) : value_; }

void Scrollbar::set_scroll_value(double v) {
  if (std::isnan(v)) return;  // a NaN would pass every clamp; the position stays
  // Infinity is stored unclamped, or the scrollbar would forget that it is to stay at the end.
  value_ = v == infinity ? v : get_adjusted_value(v);
  // Compared with the last position announced, not with the previous value_, so a request that
  // clamps to the same place sends nothing.
  if (std::abs(get_scroll_value() - last_value_) > position_epsilon) {
    fire_adjustment();
    react_to_state_change();
  }
}

void Scrollbar::on_bounds_changed(const Any&) {
  const double before = get_scroll_value();
  // Clamps again under the new bounds: at 80 with no thumb, lowering max from 100 to 50 moves the
  // position to 50 and sends an event. The 80 is not kept, so raising max again leaves it at 50.
  set_scroll_value(value_);
  // The position did not move, but the bounds did: the thumb is drawn again all the same.
  if (std::abs(get_scroll_value() - before) <= position_epsilon) react_to_state_change();
}

void Scrollbar::recompute_thumb_length(double t) {
  const double u = unitsize();
  if (quantized() && u > 0) {
    // The thumb is cut down to whole units, 25 with unit 10 becoming 20. The small addition
    // catches division errors: 0.3 / 0.1 comes out just below 3 and would otherwise lose a unit.
    double k = std::floor(t / u + 0.001);
    t = k == 0 ? 0.0 : k * u;
  }
  thumb_length_ = t;
  // A longer thumb lowers the last position: at 90 of 100, a thumb growing from 0 to 20 pushes the
  // position back to 80.
  set_scroll_value(value_);
  // Needed even when the position stays, since the thumb itself has changed size.
  react_to_state_change();
}

// ---- moves ----------------------------------------------------------------------------------------------

void Scrollbar::scroll_by_units(int n) { set_scroll_value(get_scroll_value() + n * unitsize()); }

void Scrollbar::scroll_by_blocks(int n) {
  const double u = unitsize();
  if (quantized() && u > 0) {
    // A block is at least one unit, and the whole distance is rounded, not each block: with
    // blocksize 25 and unit 10, one block moves 30 and two move 50.
    double k = std::round(std::max(blocksize(), u) * n / u);
    set_scroll_value(get_scroll_value() + (k == 0 ? 0.0 : k * u));
  } else {
    set_scroll_value(get_scroll_value() + n * blocksize());
  }
}

void Scrollbar::set_to_include(double x, double a, double b) {
  // The stretch to keep x in is given as fractions of the thumb length. At 40 with a thumb of 20,
  // a = 0 and b = 1 cover 40 to 60: x = 70 moves to 50, x = 30 moves to 30, and x = 55 moves
  // nothing.
  const double v = get_scroll_value(), t = adjusted_thumb_length();
  const double lo = v + a * t, hi = v + b * t;
  if (x < lo) set_scroll_value(v - (lo - x));
  else if (x > hi) set_scroll_value(v + (x - hi));
}

// ---- events ---------------------------------------------------------------------------------------------

bool Scrollbar::fire_adjustment() {
  const double p = get_scroll_value();
  if (p == last_value_) return false;
  // Updated before the event goes out, so a handler that sets the same position again does not
  // start a second one.
  last_value_ = p;
  if (!initialized_) return false;
  // A handler may drop the last outside reference; this one keeps the object alive to the end of
  // the method.
  Ref<Scrollbar> keep(this);
  // The kept object is taken out while it is delivered, so that a handler moving the scrollbar again
  // gets an object of its own.
  Ref<Adjustment> e = std::move(adjustment_event_);
  if (!e) e = make<Adjustment>();
  e->reset();
  e->position = p;
  handle_event(*e);
  if (is_adjusting_) {
    // During a drag the finishing event is only owed; set_is_adjusting(false) delivers it once,
    // however many moves there were.
    pending_adjustment_event_finished_ = true;
  } else {
    pending_adjustment_event_finished_ = false;
    deliver_adjustment_finished();
  }
  adjustment_event_ = e;
  return e->consumed();
}

void Scrollbar::deliver_adjustment_finished() {
  // Taken out during delivery for the same reason as the Adjustment object.
  Ref<AdjustmentFinished> e = std::move(adjustment_finished_event_);
  if (!e) e = make<AdjustmentFinished>();
  e->reset();
  handle_event(*e);
  adjustment_finished_event_ = e;
}

void Scrollbar::set_is_adjusting(bool adjusting) {
  if (adjusting == is_adjusting_) return;
  is_adjusting_ = adjusting;
  // A drag that never changed the position owes nothing and ends without an event.
  if (!adjusting && pending_adjustment_event_finished_) {
    // Cleared before delivery, so a handler that toggles the state again does not get the same
    // event twice.
    pending_adjustment_event_finished_ = false;
    Ref<Scrollbar> keep(this);
    deliver_adjustment_finished();
  }
}

// ---- thickness and preferences --------------------------------------------------------------------------

void Scrollbar::adjust_thickness(DisplayContext* dc) {
  // A handler for a new display context passes it in; other callers use the one the scrollbar has
  // now.
  if (!dc) dc = display_context_of(*this);
  // The scrollbar's own option comes first, then the user's preference, then the option's default.
  Any t = has_local_option(thickness_option) ? get_option(thickness_option)
                                               : prefs().get(thickness_preference);
  // A preference that is no length (set by hand to anything) leaves the option's default in force.
  if (!(t.holds<Distance>() || t.holds<std::int32_t>() || t.holds<double>())) t = get_option(thickness_option);
  Distance d = any_to_distance(t);
  // Without a display context the length is kept unconverted until one arrives through
  // on_display_context_changed.
  thickness_ = dc ? dc->to_display_distance(d) : d;
  request_layout();
  react_to_state_change();
}

void Scrollbar::on_display_context_changed(const Any& v) {
  if (auto* dc = v.as<DisplayContext>()) adjust_thickness(dc);
}

void Scrollbar::note_preference_changed(const String& name) {
  // A local option hides the preference, so a change of the latter would alter nothing.
  if (name == String(thickness_preference) && !has_local_option(thickness_option)) adjust_thickness();
}

// ---- layout, UI and test hooks --------------------------------------------------------------------------

std::optional<Distance> Scrollbar::wished_thickness() const {
  // Zero rather than no wish: a disabled scrollbar then asks for no room across its direction.
  if (get_bool(shrink_when_disabled_option) && !enabled()) return Distance{};
  return thickness_;
}

std::optional<Distance> Scrollbar::wished_width() const {
  // Only the side across the direction has a wish; along its length the scrollbar leaves the size
  // to the layout.
  return direction() == Orientation::vertical ? wished_thickness() : std::nullopt;
}

std::optional<Distance> Scrollbar::wished_height() const {
  return direction() == Orientation::horizontal ? wished_thickness() : std::nullopt;
}

Distance Scrollbar::minimum_length() const { return get_distance(opt::minimum_thumb_length); }

Ref<Graphic> Scrollbar::create_default_ui_object() {
  return create_default_ui_object_for<Scrollbar, PlaceholderScrollbarUI>();
}

Any Scrollbar::get_test_property(const String& name) const {
  if (name == String("min")) return Any(min()).to_display_string();
  if (name == String("max")) return Any(max()).to_display_string();
  if (name == String("value")) return Any(get_scroll_value()).to_display_string();
  if (name == String("orientation"))
    return String(direction() == Orientation::horizontal ? "HSCROLL" : "VSCROLL");
  return MultiUIControlFrame::get_test_property(name);
}

namespace {
// A number argument of the test driver: a number, or its text in full.
template <class N>
N number_argument(const Any& a, Type t) {
  if (auto s = a.get_if<String>()) {
    std::string text = s->to_utf8();
    N v{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The text must be used up entirely: "12px", " 12" and an empty text end in the cast error, as
    // does "1.5" where an int is wanted.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return v;
    throw_cast_error(a, t);
  }
  if constexpr (std::is_same_v<N, int>) return a.as_int();
  else return a.as_double();
}
}  // namespace

Any Scrollbar::test_run(const String& action, const std::vector<Any>& args) {
  bool line = action == String("DragLine"), page = action == String("DragPage"), drag = action == String("Drag");
  if (!(line || page || drag)) return MultiUIControlFrame::test_run(action, args);
  ORVO_ASSERT(args.size() == 1, "args.size == 1");
  // The moves below send events, and a handler may release the scrollbar.
  Ref<Scrollbar> keep(this);
  if (line) scroll_by_units(number_argument<int>(args[0], Type::int_type()));
  else if (page) scroll_by_blocks(number_argument<int>(args[0], Type::int_type()));
  else set_scroll_value(number_argument<double>(args[0], Type::double_type()));
  return Any();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(Scrollbar, method("scroll-value", &Scrollbar::get_scroll_value),
           method("set-scroll-value", &Scrollbar::set_scroll_value), method("scroll-by-units", &Scrollbar::scroll_by_units),
           method("scroll-by-blocks", &Scrollbar::scroll_by_blocks));

}  // namespace orvo
