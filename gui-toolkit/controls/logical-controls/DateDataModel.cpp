/*
 * Keeps an optional day inside an inclusive range and tells the observers when either changes.
 * Each incoming date is first cut to its calendar day, then checked against the stored bounds, and
 * a message goes out once the new state is in place. init has to run before the other setters,
 * because they read min_ and max_ without a null test.
 */
#include "gui-toolkit/controls/logical-controls/DateDataModel.h"
#include "platform/core/ClassRegistry.h"

#include "platform/data-access/DataException.h"

namespace orvo {

namespace {
// The day of a bound, which may not be null.
Ref<DateTime> day_of_bound(const Ref<DateTime>& d) {
  if (!d) throw_cast_error(Any(), Type::of_class<DateTime>());
  return DateTime::date(*d);
}

bool same_day_ref(const Ref<DateTime>& a, const Ref<DateTime>& b) {
  if (!a || !b) return !a && !b;
  return a->equals(*b);
}
}  // namespace

DateDataModelMessage::~DateDataModelMessage() = default;

void DateDataModel::init(Args& args) {
  auto& pos = args.positional();
  ORVO_ASSERT(pos.size() == 2 || pos.size() == 3, "args.size == 3");
  Ref<DateTime> min = pos[0].as_ref<DateTime>(), max = pos[1].as_ref<DateTime>();
  Ref<DateTime> value = pos.size() == 3 ? pos[2].as_ref<DateTime>() : nullptr;
  pos.clear();
  Object::init(args);
  // The value is stored before the bounds so that set_range can pull it into them. While
  // initialized_ is false, set_range skips its comparison with the old bounds, which are still
  // null here.
  value_ = value ? DateTime::date(*value) : nullptr;
  set_range(min, max);
  initialized_ = true;
}

void DateDataModel::raise_crossed_bounds() {
  raise<ValidationException>(
      "The minimum value of the DateDataModel must be less than or equal to the maximum value of the "
      "DateDataModel.");
}

void DateDataModel::notify_changed() { notify_observers(Any(make<DateDataModelMessage>())); }

Ref<DateTime> DateDataModel::clamp_to_range(const Ref<DateTime>& d) const {
  Ref<DateTime> day = DateTime::date(*d);
  if (day->before(*min_)) return min_;
  if (day->after(*max_)) return max_;
  return day;
}

void DateDataModel::set_range(const Ref<DateTime>& min, const Ref<DateTime>& max) {
  Ref<DateTime> mn = day_of_bound(min), mx = day_of_bound(max);
  if (initialized_ && mn->equals(*min_) && mx->equals(*max_)) return;
  if (mn->after(*mx)) raise_crossed_bounds();
  min_ = mn;
  max_ = mx;
  if (value_) value_ = clamp_to_range(value_);
  notify_changed();
}

void DateDataModel::set_min_value(const Ref<DateTime>& m) {
  Ref<DateTime> d = day_of_bound(m);
  if (d->equals(*min_)) return;
  if (d->after(*max_)) raise_crossed_bounds();
  min_ = d;
  // A higher minimum can only push the value up: with the value on the 3rd and a new minimum on
  // the 5th, the value becomes the 5th, and one message covers both changes.
  if (value_ && value_->before(*d)) value_ = d;
  notify_changed();
}

void DateDataModel::set_max_value(const Ref<DateTime>& m) {
  Ref<DateTime> d = day_of_bound(m);
  if (d->equals(*max_)) return;
  if (d->before(*min_)) raise_crossed_bounds();
  max_ = d;
  if (value_ && value_->after(*d)) value_ = d;
  notify_changed();
}

void DateDataModel::set_value(const Ref<DateTime>& v) {
  Ref<DateTime> next = v ? clamp_to_range(v) : nullptr;
  const bool changed = !same_day_ref(value_, next);
  // Stored even when the day is the same, which swaps the held object without sending a message.
  value_ = next;
  if (changed) notify_changed();
}

int DateDataModel::compare(const DateTime& a, const DateTime& b) const {
  const DateTimeInfo x = a.info(), y = b.info();
  if (x.year != y.year) return x.year < y.year ? -1 : 1;
  if (x.month != y.month) return x.month < y.month ? -1 : 1;
  if (x.day != y.day) return x.day < y.day ? -1 : 1;
  return 0;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(DateDataModel);

}  // namespace orvo
