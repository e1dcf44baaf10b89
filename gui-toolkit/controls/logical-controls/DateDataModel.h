// DateDataModel: the observable holder of one optional calendar day and the inclusive range of allowed days,
// shared by the calendar controls and date fields that show it.
//
// Every date it stores is DateTime::date of the date given (the instant reduced to its calendar day), a
// non-null value always lies in [min_value, max_value], and the bounds never cross: a value outside the
// range is clamped, a bound that would cross the other raises ValidationException and changes nothing.
// After each change the observers hear one new DateDataModelMessage; a call that changes nothing sends none.
#pragma once

#include "platform/core/Core.h"
#include "platform/util/Observer.h"

namespace orvo {

// "The model changed": observers read the model again.
class DateDataModelMessage : public Object {
public:
  ~DateDataModelMessage() override;
};

class DateDataModel : public Object, public Observable {
  ORVO_MADE_BY_MAKE(DateDataModel)
  // Positional arguments: min (a DateTime), max (a DateTime), value (a DateTime or null; may be left out).
  void init(Args& args) override;

  // Bounds (and the value, pulled into them) in one change; the same bounds again send nothing.
  virtual void set_range(const Ref<DateTime>& min, const Ref<DateTime>& max);
  virtual const Ref<DateTime>& min_value() const { return min_; }
  virtual void set_min_value(const Ref<DateTime>& m);
  virtual const Ref<DateTime>& max_value() const { return max_; }
  virtual void set_max_value(const Ref<DateTime>& m);
  virtual const Ref<DateTime>& value() const { return value_; }
  // null unsets; a date is reduced to its day and clamped to the range.
  virtual void set_value(const Ref<DateTime>& v);
  virtual void unset_value() { set_value(nullptr); }
  virtual bool has_value() const { return value_ != nullptr; }
  // -1, 0 or 1 as a's calendar day is before, the same as or after b's; the time of day is ignored.
  virtual int compare(const DateTime& a, const DateTime& b) const;

  bool initialized() const { return initialized_; }

  // The day of d clamped to the model's range.
  Ref<DateTime> clamp_to_range(const Ref<DateTime>& d) const;

private:
  [[noreturn]] static void raise_crossed_bounds();
  void notify_changed();

  Ref<DateTime> min_, max_, value_;
  bool initialized_ = false;
};

}  // namespace orvo
