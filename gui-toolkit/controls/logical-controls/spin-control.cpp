// Sections: options | construction, domain and step | value | stepping | events | formatting, UI and
#include "platform/core/ClassRegistry.h"
// test hooks
#include "gui-toolkit/controls/logical-controls/spin-control.h"

#include <algorithm>

#include "gui-toolkit/controls/logical-controls/spin-control-ui.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Arithmetic.h"
#include "package-frame/Names.h"
#include "platform/core/Message.h"

namespace orvo {

// ---- options --------------------------------------------------------------------------------------------

namespace {
// A procedure taking (first, SpinControl) and answering result (any: whatever it answers).
bool is_procedure(const Any& v, const Type& first, const Type& result) {
  // Matches the declared signature, without calling the procedure. The count is tested before
  // params[0] and params[1] are read, and the first parameter must be exactly the given type,
  // while the second may be SpinControl, its nullable form or any.
  auto p = v.get_if<Ref<Procedure>>();
  if (!p) return false;
  auto& params = (*p)->params();
  return params.size() == 2 && params[0] == first &&
         (params[1] == Type::of_class<SpinControl>() || params[1] == Type::nullable<SpinControl>() ||
          params[1] == Type::any_type()) &&
         (result == Type::any_type() || (*p)->result() == result);
}
// A parse procedure may declare whatever result it likes, since set_value checks the parsed value
// when it is stored.
bool is_parse_procedure(const Any& v) { return is_procedure(v, Type::string_type(), Type::any_type()); }
bool is_format_procedure(const Any& v) { return is_procedure(v, Type::any_type(), Type::string_type()); }
}  // namespace

const OptionKey& SpinControl::editable_option = declare_option<SpinControl>(
    "editable?", OptionScope::local, Type::bool_type(), true, &SpinControl::on_state_option);
ORVO_NAME(SpinControl::editable_option, "[local-option SpinControl.editable?]");
const OptionKey& SpinControl::wrap_option = declare_option<SpinControl>(
    "wrap?", OptionScope::local, Type::bool_type(), false, &SpinControl::on_state_option);
ORVO_NAME(SpinControl::wrap_option, "[local-option SpinControl.wrap?]");
// Declared as any because a null and a procedure share no narrower type; check_parse_spec does the
// narrowing. No change handler is given, as the spec affects only later parsing and not the text
// on show.
const OptionKey& SpinControl::parse_spec_option = declare_option<SpinControl>(
    "parse-spec", OptionScope::local, Type::any_type(), Any(), nullptr, &SpinControl::check_parse_spec);
ORVO_NAME(SpinControl::parse_spec_option, "[local-option SpinControl.parse-spec]");
// Unlike parse-spec this one has a change handler, because a new format alters the text shown for
// the same value.
const OptionKey& SpinControl::format_spec_option = declare_option<SpinControl>(
    "format-spec", OptionScope::local, Type::any_type(), Any(), &SpinControl::on_state_option,
    &SpinControl::check_format_spec);
ORVO_NAME(SpinControl::format_spec_option, "[local-option SpinControl.format-spec]");

void SpinControl::check_parse_spec(const Any& v) {
  if (!(v.is_null() || is_parse_procedure(v))) invalid_option_value("parse-spec", v);
}

void SpinControl::check_format_spec(const Any& v) {
  if (!(v.is_null() || v.holds<String>() || is_format_procedure(v))) invalid_option_value("format-spec", v);
}

// ---- construction, domain and step ----------------------------------------------------------------------

void SpinControl::init(Args& args) {
  // A domain keyword that is null counts as absent and gets the default 0 to 100 domain.
  Any d = args.take_or("domain", Any());
  Ref<Domain> domain = d.is_null()
      ? make<StandardIntDomain>(kw("default-value", 0), kw("min-allowable", 0), kw("max-allowable", 100))
      : d.as_ref<Domain>();
  std::optional<Any> step = args.take("step");
  std::optional<Any> value = args.take("value");
  set_option(opt::avoid_page_break, true);
  // The order matters: set_value casts and checks against domain_, and set_step may try its step
  // on value_, so the domain comes first, then the value, then the step. The base init runs last,
  // on the arguments left after these keywords were taken.
  set_domain(domain);
  set_value(value ? *value : domain->default_value());
  if (step) set_step(*step);
  AnyValueControlFrame::init(args);
  react_to_state_change();
}

// Takes the domain as a parameter because set_domain sorts with the new one before storing it. An
// empty list becomes none, which is what lets min_value and max_value call front() and back()
// unchecked. The stable sort keeps the given order among values that compare equal.
std::optional<std::vector<Any>> SpinControl::sorted_by(const Domain& d,
                                                       const std::optional<std::vector<Any>>& values) const {
  if (!values || values->empty()) return std::nullopt;
  std::vector<Any> sorted(*values);
  std::stable_sort(sorted.begin(), sorted.end(), [&d](const Any& a, const Any& b) { return d.compare(a, b) < 0; });
  return sorted;
}

void SpinControl::set_allowable_values(const std::optional<std::vector<Any>>& values) {
  allowable_values_ = sorted_by(*domain_, values);
}

void SpinControl::set_domain(Ref<Domain> d) {
  if (!d) throw_cast_error(Any(), Type::of_class<Domain>());
  const auto& values = d->allowable_values();
  // Both refusals come before the first assignment, so a rejected domain leaves the control as it
  // was.
  if ((!values || values->empty()) && dynamic_cast<StandardAnyDomain*>(d.get()))
    raise<IllegalArgumentException>("StandardAnyDomain must provide allowable-values if used with a SpinControl.");
  if (d->default_value().holds<Ref<Procedure>>())
    raise<IllegalArgumentException>("The default-value for a Domain associated with a SpinControl cannot be a proc.");
  // Sorting asks the domain's compare, which may raise: done before anything is stored.
  auto sorted = sorted_by(*d, values);
  // The domain and its list are replaced together before set_value runs, because set_value reads
  // both: a list left from the old domain would judge the value by the wrong rules.
  domain_ = std::move(d);
  allowable_values_ = std::move(sorted);
  try {
    // Keeps the current value where the new domain can take it. With a new interval of 0 to 10, an
    // int 50 is clamped to 10; with a new list lacking 50, set_value raises and the default is
    // tried instead.
    set_value(any_cast(value_, domain_->value_type()));
  } catch (const Exception&) {
    try {
      set_value(domain_->default_value());
    } catch (const ValidationException&) {
      // A default that is not one of the allowable values: the first of them.
      set_value(allowable_values_->front());
    }
  }
  // The step follows the value because set_step may compute with value_ and takes it as the new
  // reference.
  try {
    if (step_.is_null()) {
      // stays null
    } else if (enumerated()) {
      // Cast directly, since set_step would refuse a step that is not already an int. The
      // reference needs no reset here: enumerated steps work from the index of value_.
      step_ = any_cast(step_, Type::int_type());
    } else {
      set_step(step_);
    }
  } catch (const CastException&) {
    // A step that cannot be carried over turns stepping off instead of making the domain change
    // fail; a later set_step turns it on again.
    step_ = Any();
  } catch (const ArithmeticException&) {
    step_ = Any();
  } catch (const ValidationException&) {
    step_ = Any();
  }
  // Runs even when the value stayed equal, since bounds and formatting may differ under the new
  // domain.
  react_to_state_change();
}

void SpinControl::set_step(const Any& v) {
  Any stored = v;
  if (v.is_null()) {
    // null disables stepping
  } else if (enumerated()) {
    if (!v.holds<std::int32_t>())
      raise<IllegalArgumentException>("When enumerating, the step size must be an integer.");
  } else if (Type t = domain_->value_type(); t.is_numeric()) {
    stored = any_cast(v, t);
  } else {
    // The results are dropped: the two calls only show whether the type supports stepping both
    // ways. They run before step_ is assigned, so a raise keeps the old step.
    any_add(value_, v);
    any_subtract(value_, v);
  }
  step_ = std::move(stored);
  // Counting on from the old reference would multiply the new step by the steps taken with the old one.
  reference_value_ = value_;
  reference_count_ = 0;
}

Any SpinControl::min_value() const { return enumerated() ? allowable_values_->front() : domain_->min_allowable(); }
Any SpinControl::max_value() const { return enumerated() ? allowable_values_->back() : domain_->max_allowable(); }

// Linear search with equals, not the domain's compare, answering the first match.
std::ptrdiff_t SpinControl::index_of(const Any& v) const {
  if (!enumerated()) return -1;
  auto& list = *allowable_values_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].equals(v)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// ---- value ----------------------------------------------------------------------------------------------

Any SpinControl::clamp_to_bounds(const Any& v) const {
  // A null bound skips its test. In a 0 to 100 domain, 120 gives 100 and -5 gives 0. The bound
  // itself is returned, so the stored value is then exactly min_value() or max_value().
  Any lo = min_value(), hi = max_value();
  if (!lo.is_null() && domain_->compare(v, lo) == -1) return lo;
  if (!hi.is_null() && domain_->compare(v, hi) == 1) return hi;
  return v;
}

void SpinControl::set_value(const Any& v) {
  Any stored;
  if (enumerated()) {
    auto i = index_of(v);
    if (i < 0) raise<ValidationException>("Not a valid value for the domain.");
    stored = (*allowable_values_)[static_cast<std::size_t>(i)];  // the list's own (the int 10 for 10.0)
  } else {
    // Null orders before every value, so a bounded control takes its minimum for it.
    stored = clamp_to_bounds(v.is_null() ? v : any_cast(v, domain_->value_type()));
  }
  // Everything that can refuse the value has run by now, so a raise above leaves value_ and the
  // reference untouched.
  Any old = std::move(value_);
  value_ = std::move(stored);
  // True except while step_interval stores a counted step. Storing an equal value from outside
  // still restarts the count, though it triggers no redraw below.
  if (update_reference_) {
    reference_value_ = value_;
    reference_count_ = 0;
  }
  if (!value_.equals(old)) react_to_state_change();
}

// ---- stepping -------------------------------------------------------------------------------------------

void SpinControl::step_by(int direction) {
  if (step_.is_null()) return;
  if (enumerated()) step_enumerated(direction);
  else step_interval(direction);
}

void SpinControl::step_enumerated(int direction) {
  const auto n = static_cast<std::int64_t>(allowable_values_->size());
  const bool wrap = get_bool(wrap_option);
  // Computed in 64 bits so that a large int step cannot overflow before the range test. With five
  // values, index 3 and step 3, j is 6: held at 4, or with wrap? set to 0, not to the remainder 1.
  std::int64_t j = index_of(value_) + std::int64_t(direction) * step_.as_int();
  // Past either end, whichever way the step points: held at that end, or round to the other.
  if (j >= n) j = wrap ? 0 : n - 1;
  else if (j < 0) j = wrap ? n - 1 : 0;
  set_value((*allowable_values_)[static_cast<std::size_t>(j)]);
}

// Computes each candidate from the reference, not from value_. With reference 0 and step 0.1, the
// third step up stores 0 + 3 * 0.1 instead of adding 0.1 to an already rounded 0.2.
void SpinControl::step_interval(int direction) {
  const Type type = domain_->value_type();
  const int k = reference_count_ + direction;
  Any candidate = any_cast(any_add(reference_value_, any_multiply(k, step_)), type);
  // The bound lies in the direction of travel; the other one is where wrapping continues.
  const Any bound = direction > 0 ? max_value() : min_value();
  const Any other = direction > 0 ? min_value() : max_value();
  bool reset = false;
  if (!bound.is_null()) {
    int c = domain_->compare(candidate, bound);
    if (c == 0) reset = true;
    // Relies on compare answering exactly 1 or -1, the same values as direction. From 0 by 30 up
    // to 100, the fourth step gives 120: set_value clamps it to 100, which becomes the reference,
    // so a step down then gives 70. With wrap? set the candidate is 0 instead.
    if (c == direction) {
      reset = true;
      if (get_bool(wrap_option) && !other.is_null()) candidate = other;
    }
  }
  Any old = value_;
  {
    // Puts the flag back even when set_value raises; left false, later values from outside would
    // no longer become the reference.
    struct Restore {
      bool& flag;
      bool saved;
      ~Restore() { flag = saved; }
    } restore{update_reference_, update_reference_};
    // When false, set_value leaves the reference alone, so the count can go on from it; when true,
    // the stored value becomes the reference with count 0.
    update_reference_ = reset;
    set_value(candidate);
  }
  // A step that changed nothing does not advance the count.
  if (!reset && domain_->compare(value_, old) != 0) reference_count_ = k;
}

// ---- events ---------------------------------------------------------------------------------------------

void SpinControl::set_value_with_events(const Any& v) {
  // ValueFinished is queued even when the value stayed the same, and it also ends an edit left
  // pending by replace_value. If set_value raises, nothing is queued and the pending flag stays.
  Any old = value_;
  set_value(v);
  if (!value_.equals(old)) queue_event<ValueChanged>();
  pending_value_ = false;
  queue_event<ValueFinished>();
}

void SpinControl::replace_value(const Any& v) {
  Any old = value_;
  set_value(v);
  // An unchanged value returns without clearing pending_value_, so an earlier unfinished edit is
  // still finished later.
  if (value_.equals(old)) return;
  pending_value_ = true;
  queue_event<ValueChanged>();
}

void SpinControl::step_with_events(int direction, Finish finish) {
  Any old = value_;
  // Goes through the virtual increment and decrement, so a subclass that overrides them is
  // followed here too.
  if (direction > 0) increment();
  else decrement();
  if (!value_.equals(old)) {
    pending_value_ = true;
    queue_event<ValueChanged>();
  }
  // With Finish::no the edit stays pending, and the next finishing call or focus loss queues its
  // ValueFinished. With Finish::yes the event is queued even if the step changed nothing, as at a
  // bound.
  if (finish == Finish::yes) {
    queue_event<ValueFinished>();
    pending_value_ = false;
  }
}

void SpinControl::increment_with_events(Finish finish) { step_with_events(1, finish); }
void SpinControl::decrement_with_events(Finish finish) { step_with_events(-1, finish); }

void SpinControl::on_focus_out(FocusOut& e) {
  AnyValueControlFrame::on_focus_out(e);
  // When the whole view loses focus the edit stays pending, so a later focus loss inside the view
  // can still finish it.
  if (!pending_value_ || e.view_lost_focus) return;
  queue_event<ValueFinished>();
  pending_value_ = false;
}

// ---- formatting, UI and test hooks ----------------------------------------------------------------------

String SpinControl::get_formatted_data(const Any& v) const {
  Any spec = get_option(format_spec_option);
  if (spec.is_null()) return domain_->format(v);
  if (auto s = spec.get_if<String>()) return format_message(*s, {v});
  // The const_cast is needed because the procedure takes a plain SpinControl, while formatting is
  // a const operation.
  return spec.as_procedure()->call({v, Any(const_cast<SpinControl*>(this))}).as_string();
}

Any SpinControl::get_parsed_value(const String& text) const {
  Any spec = get_option(parse_spec_option);
  if (spec.is_null()) return domain_->parse(text);
  // The result is returned unchecked; set_value refuses it, casts it or clamps it when it is
  // stored.
  return spec.as_procedure()->call({Any(text), Any(const_cast<SpinControl*>(this))});
}

Graphic* SpinControl::focus_object() {
  // A ui object of another class has no focus_object of this kind, so the base class decides.
  if (auto* ui = dynamic_cast<SpinControlUI*>(ui_object())) return ui->focus_object();
  return AnyValueControlFrame::focus_object();
}

Ref<Graphic> SpinControl::create_default_ui_object() {
  return create_default_ui_object_for<SpinControl, PlaceholderSpinControlUI>();
}

Any SpinControl::get_test_property(const String& name) const {
  // Test properties are the formatted text, as shown to the user, not the raw values.
  if (name == String("min")) return get_formatted_data(min_value());
  if (name == String("max")) return get_formatted_data(max_value());
  if (name == String("value")) return get_formatted_data(value_);
  return AnyValueControlFrame::get_test_property(name);
}

Any SpinControl::test_run(const String& action, const std::vector<Any>& args) {
  const bool set = action == String("Set"), prev = action == String("Prev"), next = action == String("Next");
  if (!(set || prev || next)) return AnyValueControlFrame::test_run(action, args);
  // Holds a reference for the whole run, so the control outlives its own actions even if they drop
  // the last other one.
  Ref<SpinControl> keep(this);
  if (set) {
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    become_active();
    // Takes the route of typed text, through get_parsed_value, but finishes the edit at once.
    set_value_with_events(get_parsed_value(args[0].as_string()));
  } else {
    ORVO_ASSERT(args.size() == 0, "args.size == 0");
    become_active();
    if (prev) decrement_with_events();
    else increment_with_events();
  }
  return Any();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(SpinControl, method("increment", [](SpinControl& s) { s.increment(); }),
           method("decrement", [](SpinControl& s) { s.decrement(); }));

}  // namespace orvo
