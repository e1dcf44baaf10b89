// SpinControl: one value of a domain, stepped up and down by a fixed step or typed in.
//
// The domain decides the value type, the default, the bounds (either may be null: no bound), the order,
// parsing and formatting. A domain that lists allowable values makes an enumerated control: the values are
// kept sorted by the domain's compare, the value must be one of them, and a step counts positions in the
// list (an int). Otherwise the value is cast to the domain's value type and clamped into the bounds.
//
// Stepping an interval control counts from a reference value: the k-th step from it stores
// reference + k * step, so repeated steps of 0.1 do not accumulate rounding. Any value stored from outside
// (and any change of the step) becomes the new reference; a step that lands on or passes a bound starts
// counting afresh from what was stored. Passing the maximum with wrap? set continues at the minimum, and
// the other way round.
//
// An enumerated step never leaves the list: beyond either end the index is kept at that end, or, with
// wrap?, continues at the other end, whatever the sign of the step.
//
// Events: the value setter queues nothing. replace_value (typing) queues ValueChanged and leaves the edit
// pending; set_value_with_events and the finishing steps queue ValueChanged when the value changed, then
// ValueFinished; a focus loss (not of the whole view) finishes a pending edit with ValueFinished.
#pragma once

#include <optional>
#include <vector>

#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/data-access/Domain.h"

namespace orvo {

class SpinControlUI;

class SpinControl : public AnyValueControlFrame {
  ORVO_MADE_BY_MAKE(SpinControl)
  // Local options.
  static const OptionKey& editable_option;      // "editable?", bool, true
  static const OptionKey& wrap_option;          // "wrap?", bool, false
  static const OptionKey& parse_spec_option;    // "parse-spec": a (String, SpinControl) -> any proc, or null
  static const OptionKey& format_spec_option;   // "format-spec": a String, an (any, SpinControl) -> String proc, or null

  // Whether a stepping operation with events ends the edit with ValueFinished.
  enum class Finish : bool { no, yes };

  // Keywords: domain (default a StandardIntDomain from 0 to 100 with default 0), step (default the int 1),
  // value (default the domain's default value), ui-object; then the rest.
  void init(Args& args) override;

  // --- own operations
  virtual Any step() const { return step_; }
  // Null disables stepping. Enumerated: an int, else IllegalArgumentException "When enumerating, the step
  // size must be an integer.". A numeric value type: cast to it. Another type: kept once the value plus
  // and minus the step can be computed (what that raises propagates). The value becomes the reference.
  virtual void set_step(const Any& v);
  virtual Ref<Domain> domain() const { return domain_; }
  // Refuses (IllegalArgumentException, nothing changed) a StandardAnyDomain without allowable values and a
  // domain whose default value is a procedure. The value is cast to the new domain's type (else its
  // default), the step re-stored (else null).
  virtual void set_domain(Ref<Domain> d);
  virtual Any min_value() const;  // null: unbounded
  virtual Any max_value() const;
  virtual void set_value_with_events(const Any& v);
  // The UI's entry for typed text: stores v; when it changed, the edit is pending and ValueChanged queued.
  virtual void replace_value(const Any& v);
  // format-spec (a procedure, or a format String with the value as its argument), else the domain's format.
  virtual String get_formatted_data(const Any& v) const;
  // parse-spec when set, else the domain's parse (whose ValidationException propagates).
  virtual Any get_parsed_value(const String& text) const;
  virtual void decrement() { step_by(-1); }
  virtual void decrement_with_events(Finish finish = Finish::yes);
  virtual void increment() { step_by(1); }
  virtual void increment_with_events(Finish finish = Finish::yes);

  // The sorted allowable values, or none for an interval control.
  const std::optional<std::vector<Any>>& allowable_values() const { return allowable_values_; }
  // Copies the values sorted by the domain's compare; none, or an empty list, makes an interval control.
  void set_allowable_values(const std::optional<std::vector<Any>>& values);
  bool pending_value() const { return pending_value_; }
  const Any& reference_value() const { return reference_value_; }
  int reference_count() const { return reference_count_; }

  // --- the value-control protocol
  Any value() const override { return value_; }
  // Enumerated: v must be an allowable value, else ValidationException "Not a valid value for the
  // domain." (the list's element is stored). Otherwise v is cast to the value type (a value of another
  // type raises the core's CastException) and clamped into the bounds. Nothing changes when it raises.
  void set_value(const Any& v) override;
  void unset_value() override { set_value(domain_->default_value()); }
  bool has_value() const override { return true; }

  // --- the rest
  Graphic* focus_object() override;
  void on_focus_out(FocusOut& e) override;
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "SpinControl"); }
  String test_type_name() const override { return test_type_names::spin; }
  Any get_test_property(const String& name) const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;

private:
  bool enumerated() const { return allowable_values_.has_value(); }
  std::optional<std::vector<Any>> sorted_by(const Domain& d, const std::optional<std::vector<Any>>& values) const;
  std::ptrdiff_t index_of(const Any& v) const;  // -1 when v is not an allowable value
  // The one clamp of an interval control: v inside [min_value, max_value] where those are not null.
  Any clamp_to_bounds(const Any& v) const;
  // One step up (direction 1) or down (-1).
  void step_by(int direction);
  void step_enumerated(int direction);
  void step_interval(int direction);
  void step_with_events(int direction, Finish finish);
  void on_state_option(const Any&) { react_to_state_change(); }
  void check_parse_spec(const Any& v);
  void check_format_spec(const Any& v);

  Any value_;
  Any step_ = 1;
  Ref<Domain> domain_;
  std::optional<std::vector<Any>> allowable_values_;  // sorted by the domain, never empty
  Any reference_value_ = 0;
  int reference_count_ = 0;  // steps taken from reference_value_
  bool update_reference_ = true;  // storing a value makes it the reference
  bool pending_value_ = false;
};

}  // namespace orvo
