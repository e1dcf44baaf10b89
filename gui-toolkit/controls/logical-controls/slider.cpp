// Sections: numbers | options | construction and domain | spacings | value, snapping and clamping |
// moves | events and range | formatting, UI and test hooks
#include "gui-toolkit/controls/logical-controls/slider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "gui-toolkit/controls/logical-controls/slider-ui.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Message.h"
#include "package-frame/Names.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- numbers --------------------------------------------------------------------------------------------

namespace {

bool is_number(const Any& v) { return v.type().is_numeric(); }
// A zero or negative spacing fails this test and so counts as not set wherever a step or a tick is
// chosen.
bool positive(const Any& v) { return is_number(v) && v.as_double() > 0; }

// Out-of-range doubles saturate and NaN becomes 0, so that no conversion is undefined.
template <class I>
I saturate(double x) {
  if (std::isnan(x)) return 0;
  if (x <= double(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  // For a 64-bit integer the maximum rounds up to 2^63 as a double, so the test must be >= to
  // catch that value before the cast.
  if (x >= double(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

bool is_integral(const Any& v) { return v.holds<std::int32_t>() || v.holds<std::int64_t>(); }

// "Converted to an integer": integers stay as they are, other numbers are truncated.
int truncate_to_int(const Any& v) {
  if (auto p = v.get_if<std::int32_t>()) return *p;
  // The double is exact for every value that fits an int; larger ones saturate.
  if (auto p = v.get_if<std::int64_t>()) return saturate<int>(double(*p));
  return saturate<int>(std::trunc(v.as_double()));
}

// To the nearest integer, halves away from zero; integers stay as they are (no trip through a float,
// which would move integers beyond 2^24).
int round_to_int(const Any& v) {
  if (is_integral(v)) return truncate_to_int(v);
  return saturate<int>(std::round(v.as_double()));
}

// A number converted to a numeric value type; towards an integer type it is truncated.
Any convert_number(const Any& v, const Type& t) {
  switch (t.kind()) {
    case TypeKind::int_: return truncate_to_int(v);
    case TypeKind::int64:
      // Integers skip the double, which would lose digits beyond 2^53.
      if (is_integral(v)) return v.as_int64();
      return saturate<std::int64_t>(std::trunc(v.as_double()));
    case TypeKind::float_: return static_cast<float>(v.as_double());
    case TypeKind::double_: return v.as_double();
    default: return v;
  }
}

// An integer argument of the test driver: a number or its decimal text.
int int_argument(const Any& a) {
  if (auto s = a.get_if<String>()) {
    std::string t = s->to_utf8();
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be a number that fits an int. "12px", an empty text or "+5" fails this
    // test and is left to as_int below.
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
  }
  return a.as_int();
}

}  // namespace

// ---- options --------------------------------------------------------------------------------------------

ORVO_NAME(Slider::orientation_option, "[local-option Slider.orientation]");
// Declared as any, so that a wrong type and a wrong name are refused alike by the validator.
const OptionKey& Slider::orientation_option = declare_option_fn<Slider>(
    "orientation", OptionScope::local, Type::any_type(), String("horizontal"),
    [](Slider& s, const Any&) { s.react_to_state_change(); },
    [](Slider&, const Any& v) {
      if (!(v == Any("horizontal") || v == Any("vertical"))) invalid_option_value("orientation", v);
    });
ORVO_NAME(Slider::snap_to_ticks_option, "[local-option Slider.snap-to-ticks?]");
const OptionKey& Slider::snap_to_ticks_option = declare_option<Slider>(
    "snap-to-ticks?", OptionScope::local, Type::bool_type(), false, &Slider::on_visual_option);
ORVO_NAME(Slider::show_ticks_option, "[local-option Slider.show-ticks?]");
const OptionKey& Slider::show_ticks_option = declare_option<Slider>(
    "show-ticks?", OptionScope::local, Type::bool_type(), true, &Slider::on_state_option);
ORVO_NAME(Slider::show_labels_option, "[local-option Slider.show-labels?]");
const OptionKey& Slider::show_labels_option = declare_option<Slider>(
    "show-labels?", OptionScope::local, Type::bool_type(), true, &Slider::on_state_option);
ORVO_NAME(Slider::show_focus_option, "[local-option Slider.show-focus?]");
const OptionKey& Slider::show_focus_option = declare_option<Slider>(
    "show-focus?", OptionScope::local, Type::bool_type(), true, &Slider::on_visual_option);
ORVO_NAME(Slider::allow_range_option, "[local-option Slider.allow-range?]");
const OptionKey& Slider::allow_range_option = declare_option<Slider>(
    "allow-range?", OptionScope::local, Type::bool_type(), false, &Slider::on_visual_option);
ORVO_NAME(Slider::format_spec_option, "[local-option Slider.format-spec]");
const OptionKey& Slider::format_spec_option = declare_option<Slider>(
    "format-spec", OptionScope::local, Type::any_type(), Any(), &Slider::on_state_option,
    &Slider::check_format_spec);
ORVO_NAME(Slider::labels_option, "[local-option Slider.labels]");
const OptionKey& Slider::labels_option = declare_option<Slider>(
    "labels", OptionScope::local, Type::any_type(), Any(), &Slider::on_state_option);
ORVO_NAME(Slider::knob_skin_option, "[local-option Slider.knob-skin]");
const OptionKey& Slider::knob_skin_option =
    declare_option<Slider>("knob-skin", OptionScope::local, Type::any_type(), Any());
ORVO_NAME(Slider::panel_skin_option, "[local-option Slider.panel-skin]");
const OptionKey& Slider::panel_skin_option =
    declare_option<Slider>("panel-skin", OptionScope::local, Type::any_type(), Any());

Orientation Slider::orientation() const {
  // The validator admits only the two names, so whatever is not "horizontal" can be read as
  // vertical.
  return get_option(orientation_option) == Any("horizontal") ? Orientation::horizontal : Orientation::vertical;
}

void Slider::set_orientation(Orientation o) {
  set_option(orientation_option, String(o == Orientation::horizontal ? "horizontal" : "vertical"));
}

namespace {
// A procedure taking (any, Slider) and answering a String.
bool is_format_procedure(const Any& v) {
  auto p = v.get_if<Ref<Procedure>>();
  if (!p) return false;
  auto& params = (*p)->params();
  // The types must match exactly: the first parameter has to be any itself, so a procedure taking
  // a double there is refused. Only the slider parameter has three accepted forms.
  return params.size() == 2 && params[0] == Type::any_type() &&
         (params[1] == Type::of_class<Slider>() || params[1] == Type::nullable<Slider>() ||
          params[1] == Type::any_type()) &&
         (*p)->result() == Type::string_type();
}
}  // namespace

void Slider::check_format_spec(const Any& v) {
  if (!(v.is_null() || v.holds<String>() || is_format_procedure(v))) invalid_option_value("format-spec", v);
}

// ---- construction and domain ----------------------------------------------------------------------------

void Slider::init(Args& args) {
  Any d = args.take_or("domain", Any());
  Ref<Domain> domain = d.is_null()
      ? make<StandardIntDomain>(kw("default-value", 0), kw("min-allowable", 0), kw("max-allowable", 100))
      : d.as_ref<Domain>();
  std::optional<Any> value = args.take("value");
  // Stored raw, because converting needs the domain's value type. set_domain below passes both
  // through their setters, which convert them and raise for anything that is not a number, so
  // these two lines must come before it.
  major_tick_spacing_ = args.take_or("major-tick-spacing", 10);
  minor_tick_spacing_ = args.take_or("minor-tick-spacing", 5);
  set_option(opt::avoid_page_break, true);
  set_domain(domain);
  // Must follow set_domain, since adjusting and clamping read the domain, its bounds and the
  // allowed values.
  set_value(value ? *value : domain->default_value());
  AnyValueControlFrame::init(args);
  initialized_ = true;
  react_to_state_change();
}

void Slider::set_domain(Ref<Domain> d) {
  const std::optional<std::vector<Any>> none;
  // A null domain reads as one without allowed values and so ends in the type error below. The
  // checks on type and bounds run before domain_ is replaced.
  const auto& values = d ? d->allowable_values() : none;
  if (!values || values->empty()) {
    // No domain at all has no type either.
    if (!d || !d->value_type().is_numeric())
      raise<IllegalArgumentException>(
          "The type of domain '%s' must be a unitless numeric type if not enumerating over a set of allowed "
          "values.",
          d);
    if (d->min_allowable().is_null() || d->max_allowable().is_null())
      raise<IllegalArgumentException>("The domain must provide 'min-allowable' and 'max-allowable' values.");
  }
  domain_ = d;
  // domain_ has to be assigned first, because the sort compares with it.
  set_allowable_values(values);
  Any default_value = d->default_value();
  if (default_value.holds<Ref<Procedure>>())
    raise<IllegalArgumentException>("The default-value for a Domain associated with a Slider cannot be a proc.");
  set_value(default_value);
  {
    // The spacings are converted for the new domain, quietly.
    Quiet quiet(quiet_);
    set_minor_tick_spacing(minor_tick_spacing_);
    set_major_tick_spacing(major_tick_spacing_);
    set_blocksize(blocksize_);
    set_unitsize(unitsize_);
  }
  // Catches a numeric domain whose minimum equals its maximum as well as a list with a single
  // value. It has to wait until the list is sorted, as min_value and max_value read its ends.
  if (domain_->compare(min_value(), max_value()) == 0)
    raise<IllegalArgumentException>("A Slider must have at least two values.");
  // The ends of an earlier range were clamped to the former domain's bounds, so the range is
  // dropped.
  has_range_ = false;
  state_changed();
}

void Slider::set_allowable_values(const std::optional<std::vector<Any>>& values) {
  // An empty list is stored as no list, so that min_value and max_value find an element at the
  // front and back.
  if (!values || values->empty()) {
    allowable_values_.reset();
    return;
  }
  std::vector<Any> sorted(*values);
  // The order matters beyond the bounds: snapping and moves count positions in this list. The
  // values 30, 10, 20 become 10, 20, 30, so 20 has position 1 and one unit of 1 leads to 30.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [this](const Any& a, const Any& b) { return domain_->compare(a, b) < 0; });
  allowable_values_ = std::move(sorted);
}

Any Slider::min_value() const { return enumerated() ? allowable_values_->front() : domain_->min_allowable(); }
Any Slider::max_value() const { return enumerated() ? allowable_values_->back() : domain_->max_allowable(); }

// Answers -1 both for a value that is not in the list and for a slider without a list. Of equal
// entries the first one counts.
std::ptrdiff_t Slider::index_of(const Any& v) const {
  if (!enumerated()) return -1;
  auto& list = *allowable_values_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].equals(v)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// ---- spacings -------------------------------------------------------------------------------------------

Any Slider::store_spacing(const Any& v, const char* name) const {
  if (!is_number(v)) raise<IllegalArgumentException>(String("The value '%s' of ") + name + " must be a number.", v);
  // On an enumerated slider a spacing counts positions in the list, not differences between
  // values, so it is an integer whatever the domain's type: 2.7 is stored as 2.
  if (enumerated()) return truncate_to_int(v);
  // Truncation can switch a spacing off: 0.5 on an int domain is stored as 0, which positive()
  // then treats as not set.
  return convert_number(v, domain_->value_type());
}

void Slider::set_major_tick_spacing(const Any& v) {
  major_tick_spacing_ = store_spacing(v, "major-tick-spacing");
  state_changed();
}
void Slider::set_minor_tick_spacing(const Any& v) {
  minor_tick_spacing_ = store_spacing(v, "minor-tick-spacing");
  state_changed();
}
void Slider::set_blocksize(const Any& v) {
  blocksize_ = store_spacing(v, "blocksize");
  state_changed();
}
void Slider::set_unitsize(const Any& v) {
  unitsize_ = store_spacing(v, "unitsize");
  state_changed();
}

// The result is always above zero, because every candidate is tested and the last resort is 1.
// With minor spacing 5, major spacing 10 and no unit or block size, a unit is 5 and a block is 10.
Any Slider::unitsize() const {
  if (positive(unitsize_)) return unitsize_;
  if (positive(minor_tick_spacing_)) return minor_tick_spacing_;
  if (positive(major_tick_spacing_)) return major_tick_spacing_;
  return 1;
}

Any Slider::blocksize() const {
  if (positive(blocksize_)) return blocksize_;
  if (positive(major_tick_spacing_)) return major_tick_spacing_;
  return unitsize();
}

// ---- value, snapping and clamping -----------------------------------------------------------------------

bool Slider::snapping() const {
  // The option alone is not enough. At least one positive spacing is required, which keeps the
  // tick calculations in adjust_value and change_value_by from dividing by zero.
  return get_bool(snap_to_ticks_option) && (positive(major_tick_spacing_) || positive(minor_tick_spacing_));
}

Any Slider::adjust_value(const Any& v) const {
  Type type = domain_->value_type();
  if (!snapping()) {
    if (enumerated()) return v;
    // Rounded, not truncated as spacings are: 4.6 becomes 5.
    if (type == Type::int_type()) return round_to_int(v);
    return convert_number(v, type);
  }
  // Ticks lie at base + k * spacing for k in [0, whole spacings in span].
  double x, base, span;
  if (enumerated()) {
    std::ptrdiff_t i = index_of(v);
    // A value outside the list is passed back unchanged, and set_value then ignores it.
    if (i < 0) return v;
    x = double(i);
    base = 0;
    span = double(allowable_values_->size() - 1);
  } else {
    x = v.as_double();
    base = min_value().as_double();
    span = max_value().as_double() - base;
  }
  auto tick = [&](const Any& spacing) {
    double s = spacing.as_double();
    double n = std::trunc(span / s);
    // The limit n keeps the tick inside the span when the spacing does not divide it. From 0 to
    // 100 with spacing 60, n is 1; 95 rounds to k = 2, is limited to 1 and gives 60, not 120.
    // There is no lower limit here, so a value below the minimum is left to the clamping in
    // set_value.
    double k = std::min(n, std::round((x - base) / s));
    return base + k * s;
  };
  bool major = positive(major_tick_spacing_), minor = positive(minor_tick_spacing_);
  double result;
  if (major && minor) {
    double a = tick(major_tick_spacing_), b = tick(minor_tick_spacing_);
    // The nearer tick wins and a tie goes to the major one. With base 0, major 10 and minor 4, the
    // value 9 lies 1 away from both 10 and 8 and becomes 10.
    result = std::fabs(b - x) < std::fabs(a - x) ? b : a;
  } else {
    result = tick(major ? major_tick_spacing_ : minor_tick_spacing_);
  }
  if (enumerated()) {
    auto last = double(allowable_values_->size() - 1);
    // The result is a position here. With five values, spacing 2 and the value at position 3, 3 /
    // 2 rounds to 2 ticks, which selects position 4.
    return (*allowable_values_)[std::size_t(std::clamp(std::trunc(result), 0.0, last))];
  }
  if (type == Type::int_type()) return round_to_int(result);
  return convert_number(result, type);
}

Any Slider::clamp_to_bounds(const Any& v) const {
  // Both tests use the domain's own ordering, so this also works for allowed values that are not
  // numbers.
  if (domain_->compare(v, min_value()) < 0) return min_value();
  if (domain_->compare(v, max_value()) > 0) return max_value();
  return v;
}

void Slider::set_value(const Any& v) {
  // Adjusting comes before clamping, so a tick below the minimum is still brought back into the
  // bounds.
  Any a = adjust_value(v);
  Any old = value_;
  if (!enumerated()) value_ = clamp_to_bounds(a);
  else if (index_of(a) >= 0) value_ = a;  // an enumerated slider keeps its value for anything else
  // Compares what was stored, not what was asked for: with value 55, minor spacing 5 and snapping
  // on, setting 53 gives 55 again and signals nothing.
  if (!value_.equals(old)) state_changed();
}

// ---- moves ----------------------------------------------------------------------------------------------

void Slider::change_value_by(int n, Step step, Events events) {
  const bool units = step == Step::unit;
  // Every path below ends in this call, so adjusting, clamping and the choice between quiet and
  // event-queueing moves are settled in one place.
  auto store = [&](const Any& v) { events == Events::queued ? set_value_with_events(v) : set_value(v); };
  const double last = enumerated() ? double(allowable_values_->size() - 1) : 0;
  // Clamped while still a double, so that a large n stops at the first or last value instead of
  // overflowing the conversion to an index.
  auto at_index = [&](double i) { return (*allowable_values_)[std::size_t(std::clamp(i, 0.0, last))]; };
  double pos;
  if (enumerated()) {
    std::ptrdiff_t i = index_of(value_);
    // A current value that is not in the list counts as the first position.
    pos = double(i < 0 ? 0 : i);
  } else {
    pos = value_.as_double();
  }
  if (!snapping()) {
    double step = (units ? unitsize() : blocksize()).as_double();
    // The step is a number of positions. From position 3 of five values, two units of 1 ask for
    // position 5 and get 4, the last.
    if (enumerated()) return store(at_index(pos + std::trunc(double(n) * step)));
    return store(pos + double(n) * step);
  }
  bool major = positive(major_tick_spacing_), minor = positive(minor_tick_spacing_);
  if (units && minor && major) {
    // Tick by tick over both kinds, counted from the same base as the value setter's snapping.
    double base = enumerated() ? 0 : min_value().as_double();
    double lo = enumerated() ? 0 : base, hi = enumerated() ? last : max_value().as_double();
    double ms = minor_tick_spacing_.as_double(), js = major_tick_spacing_.as_double();
    bool up = n > 0;
    auto next = [&](double s) {
      double q = (pos - base) / s;
      // Finds the next tick strictly beyond pos, also when pos lies on a tick. With base 0 and
      // spacing 5, going up from 12 gives 2 + 1 = 3, so 15, and from 15 gives 20; going down from
      // 12 gives 3 - 1 = 2, so 10, and from 15 also 10.
      return base + (up ? std::trunc(q) + 1 : std::ceil(q) - 1) * s;
    };
    for (long i = 0, count = std::labs(long(n)); i < count; ++i) {
      // Beyond the ends every further tick lands on the same clamped value.
      if (up ? pos >= hi : pos <= lo) break;
      double a = next(ms), b = next(js);
      // The nearer of the two ticks is the next stop, so ticks of both kinds are visited in order.
      // With base 0, minor 4 and major 10, going up from 8 reaches 10, a major tick, and then 12,
      // a minor one.
      pos = std::fabs(a - pos) <= std::fabs(b - pos) ? a : b;
    }
    if (enumerated()) return store(at_index(pos));
    return store(pos);
  }
  // Units prefer the minor spacing and blocks the major one, each falling back on the other;
  // snapping() has ensured that one is positive. The unit and block sizes play no part while
  // snapping.
  const Any& spacing = units ? (minor ? minor_tick_spacing_ : major_tick_spacing_)
                             : (major ? major_tick_spacing_ : minor_tick_spacing_);
  double moved = pos + double(n) * spacing.as_double();
  if (enumerated()) return store(at_index(moved));
  store(moved);
}

// ---- events and range -----------------------------------------------------------------------------------

void Slider::set_value_with_events(const Any& v) {
  if (!v.equals(value_)) {
    Any old = value_;
    set_value(v);
    // Compared again after storing, because snapping or clamping may have led back to the old
    // value; then no ValueChanged is queued.
    if (live() && !value_.equals(old)) {
      changed_event_fired_ = true;
      queue_event<ValueChanged>();
    }
  }
  // Outside an adjustment this is queued even when the value stayed the same. During one it is
  // held back for set_value_is_adjusting.
  if (live() && !value_is_adjusting_) queue_event<ValueFinished>();
}

// Brackets a drag. Moving from 10 to 20 to 30 between true and false queues two ValueChanged
// events and, at the end, a single ValueFinished. A drag that changed nothing queues none, and
// neither does a second call with false, since the flag is cleared.
void Slider::set_value_is_adjusting(bool adjusting) {
  value_is_adjusting_ = adjusting;
  if (adjusting) {
    changed_event_fired_ = false;
  } else if (changed_event_fired_) {
    changed_event_fired_ = false;
    queue_event<ValueFinished>();
  }
}

void Slider::set_range(const Any& start, const Any& end) {
  start_range_value_ = clamp_to_bounds(start);
  end_range_value_ = clamp_to_bounds(end);
  // Ends that meet after clamping make no range: 150 and 200 on a slider from 0 to 100 both become
  // 100. The ends are not put in order, so a start above the end still counts as a range.
  has_range_ = domain_->compare(start_range_value_, end_range_value_) != 0;
  // Redrawn even when nothing changed: a UI may show a range it was not told of.
  react_to_visual_change();
}

void Slider::set_has_range(bool v) {
  if (v == has_range_) return;
  has_range_ = v;
  react_to_visual_change();
}

// ---- formatting, UI and test hooks ----------------------------------------------------------------------

String Slider::get_formatted_data(const Any& v) const {
  Any spec = get_option(format_spec_option);
  if (spec.is_null()) return domain_->format(v);
  if (auto s = spec.get_if<String>()) return format_message(*s, {v});
  // The validator admits the same three forms by the same test, so the error below is left for a
  // value that did not pass it. The cast is needed because this method is const while the
  // procedure receives a plain Slider.
  if (is_format_procedure(spec))
    return spec.as_procedure()->call({v, Any(const_cast<Slider*>(this))}).as_string();
  invalid_option_value("format-spec", spec);
}

void Slider::note_labels_changed() {
  // Does nothing when there is no UI object or it is not a SliderUI.
  if (auto* ui = dynamic_cast<SliderUI*>(ui_object())) ui->note_labels_changed();
}

Ref<Graphic> Slider::create_default_ui_object() {
  return create_default_ui_object_for<Slider, PlaceholderSliderUI>();
}

Any Slider::get_test_property(const String& name) const {
  // Bounds and value are answered as text in the domain's format; for an enumerated slider the
  // bounds are the first and last allowed values.
  if (name == String("min")) return domain_->format(min_value());
  if (name == String("max")) return domain_->format(max_value());
  if (name == String("value")) return domain_->format(value_);
  if (name == String("orientation")) return String(orientation() == Orientation::horizontal ? "HSCROLL" : "VSCROLL");
  return AnyValueControlFrame::get_test_property(name);
}

Any Slider::test_run(const String& action, const std::vector<Any>& args) {
  bool line = action == String("DragLine"), page = action == String("DragPage"), drag = action == String("Drag");
  if (!(line || page || drag)) return AnyValueControlFrame::test_run(action, args);
  // Holds a reference of its own, so that the slider lasts to the end of the call whatever
  // activation and the change set off.
  Ref<Slider> keep(this);
  become_active();
  ORVO_ASSERT(args.size() == 1, "args.size == 1");
  if (line) {
    adjust_by_units_with_events(int_argument(args[0]));
  } else if (page) {
    adjust_by_blocks_with_events(int_argument(args[0]));
  } else {
    const Any& a = args[0];
    // A number is turned into text first, so 42 and "42" take the same way through the domain's
    // parser.
    set_value_with_events(domain_->parse(a.holds<String>() ? a.as_string() : a.to_display_string()));
  }
  return Any();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(Slider, method("set-value-with-events", &Slider::set_value_with_events),
           method("adjust-by-units", &Slider::adjust_by_units), method("adjust-by-blocks", &Slider::adjust_by_blocks),
           method("adjust-by-units-with-events", &Slider::adjust_by_units_with_events),
           method("adjust-by-blocks-with-events", &Slider::adjust_by_blocks_with_events));

}  // namespace orvo
