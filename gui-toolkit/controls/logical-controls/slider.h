// Slider: picks one value of a domain by dragging a knob along a track, with optional ticks and labels.
//
// The domain decides the values: an interval from its min-allowable to its max-allowable (its value type
// must be a unitless number), or the sorted list of its allowable values (an enumerated slider). Every
// value assignment goes through adjust_value (integer rounding, snapping to ticks) and is then clamped to
// [min_value, max_value], or, for an enumerated slider, kept only when it is one of the allowable values.
//
// For an enumerated slider the spacings, the unit size and the block size count positions in the sorted
// list and are stored as ints; otherwise they are values of the domain's type. Ticks are counted from
// min_value (position 0 when enumerated), both by the value setter's snapping and by unit and block moves.
//
// Events: programmatic changes queue nothing. set_value_with_events queues ValueChanged when the stored
// value changed, then ValueFinished unless the value is adjusting (a drag is under way); ending the
// adjustment queues one ValueFinished if a ValueChanged was queued meanwhile. Until the end of
// construction nothing is queued and nothing is redrawn.
#pragma once

#include <optional>
#include <vector>

#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/data-access/Domain.h"
#include "platform/gui-base/LayoutSpecs.h"
#include "package-frame/Names.h"

namespace orvo {

class SliderUI;

class Slider : public AnyValueControlFrame {
  ORVO_MADE_BY_MAKE(Slider)
  // Local options.
  static const OptionKey& orientation_option;    // "orientation": the names "horizontal" (default), "vertical"
  static const OptionKey& snap_to_ticks_option;  // "snap-to-ticks?", bool, false
  static const OptionKey& show_ticks_option;     // "show-ticks?", bool, true
  static const OptionKey& show_labels_option;    // "show-labels?", bool, true
  static const OptionKey& show_focus_option;     // "show-focus?", bool, true
  static const OptionKey& allow_range_option;    // "allow-range?", bool, false
  static const OptionKey& format_spec_option;    // "format-spec": a String, a (any, Slider) -> String proc, or null
  static const OptionKey& labels_option;         // "labels": values to Graphics, or null
  static const OptionKey& knob_skin_option;      // "knob-skin", any, null
  static const OptionKey& panel_skin_option;     // "panel-skin", any, null

  // Keywords: domain (default a StandardIntDomain from 0 to 100 with default 0), value (default the
  // domain's default value), major-tick-spacing (10), minor-tick-spacing (5), ui-object; then the rest.
  void init(Args& args) override;

  // --- own operations
  virtual bool value_is_adjusting() const { return value_is_adjusting_; }
  virtual void set_value_is_adjusting(bool adjusting);
  ORVO_NAME(Slider::value_is_adjusting, "value-is-adjusting?");
  virtual Any major_tick_spacing() const { return major_tick_spacing_; }
  virtual void set_major_tick_spacing(const Any& v);
  virtual Any minor_tick_spacing() const { return minor_tick_spacing_; }
  virtual void set_minor_tick_spacing(const Any& v);
  // The own block size when above 0, else the major spacing when above 0, else the unit size.
  virtual Any blocksize() const;
  virtual void set_blocksize(const Any& v);
  // The own unit size when above 0, else the minor spacing, else the major spacing (when above 0), else 1.
  virtual Any unitsize() const;
  virtual void set_unitsize(const Any& v);
  virtual Ref<Domain> domain() const { return domain_; }
  virtual void set_domain(Ref<Domain> d);
  virtual Any min_value() const;
  virtual Any max_value() const;
  virtual void note_labels_changed();
  virtual void set_value_with_events(const Any& v);
  // The text shown for a value: through format-spec when set, else the domain's format.
  virtual String get_formatted_data(const Any& v) const;
  virtual bool has_range() const { return has_range_; }
  virtual void set_has_range(bool v);
  ORVO_NAME(Slider::has_range, "has-range?");
  virtual std::pair<Any, Any> get_range() const { return {start_range_value_, end_range_value_}; }
  virtual void set_range(const Any& start, const Any& end);
  virtual void adjust_by_units(int n) { change_value_by(n, Step::unit, Events::none); }
  virtual void adjust_by_units_with_events(int n) { change_value_by(n, Step::unit, Events::queued); }
  virtual void adjust_by_blocks(int n) { change_value_by(n, Step::block, Events::none); }
  virtual void adjust_by_blocks_with_events(int n) { change_value_by(n, Step::block, Events::queued); }

  // The sorted allowable values, or none for an interval slider.
  const std::optional<std::vector<Any>>& allowable_values() const { return allowable_values_; }
  // Copies values sorted by the domain's compare; none, or an empty list, makes an interval slider.
  void set_allowable_values(const std::optional<std::vector<Any>>& values);
  // The `orientation` option. Its values are the names "horizontal" and "vertical"; anything else, of
  // whatever type, raises the controls helpers' invalid-option-value error.
  Orientation orientation() const;
  void set_orientation(Orientation o);
  bool initialized() const { return initialized_; }
  // A user edit made during the current adjustment that has not been finished yet.
  bool pending_value() const { return value_is_adjusting_ && changed_event_fired_; }

  // --- the value-control protocol
  Any value() const override { return value_; }
  void set_value(const Any& v) override;
  void unset_value() override { set_value(domain_->default_value()); }
  bool has_value() const override { return true; }

  // --- the rest
  void on_drag_started(DragStarted& e) override { e.consume(); }
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "Slider"); }
  String test_type_name() const override { return test_type_names::slider; }
  Any get_test_property(const String& name) const override;
  Any test_run(const String& action, const std::vector<Any>& args) override;

protected:
  enum class Step : bool { unit, block };
  enum class Events : bool { none, queued };
  // Rounds v for an int domain and snaps it to the nearer tick when snap-to-ticks? is set.
  Any adjust_value(const Any& v) const;
  // Moves by n units (or blocks), through set_value_with_events when events are queued.
  void change_value_by(int n, Step step, Events events);

private:
  bool enumerated() const { return allowable_values_.has_value(); }
  bool snapping() const;
  std::ptrdiff_t index_of(const Any& v) const;  // -1 when v is not an allowable value
  // The one clamp of an interval slider: v inside [min_value, max_value] by the domain's order.
  Any clamp_to_bounds(const Any& v) const;
  Any store_spacing(const Any& v, const char* name) const;
  // Redraws and events happen only once initialized and outside a Quiet stretch.
  bool live() const { return initialized_ && quiet_ == 0; }
  void state_changed() { if (live()) react_to_state_change(); }
  void on_state_option(const Any&) { react_to_state_change(); }
  void on_visual_option(const Any&) { react_to_visual_change(); }
  void check_format_spec(const Any& v);

  Any value_ = 0;
  Ref<Domain> domain_;
  std::optional<std::vector<Any>> allowable_values_;  // sorted by the domain, never empty
  Any major_tick_spacing_ = 10;
  Any minor_tick_spacing_ = 5;
  Any unitsize_ = -1;   // -1: none of its own
  Any blocksize_ = -1;  // -1: none of its own
  Any start_range_value_;
  Any end_range_value_;
  bool initialized_ = false;
  int quiet_ = 0;  // depth of Quiet guards: set_domain re-applies the spacings quietly
  bool has_range_ = false;
  bool changed_event_fired_ = false;  // a ValueChanged was queued during the current adjustment
  bool value_is_adjusting_ = false;
};

}  // namespace orvo
