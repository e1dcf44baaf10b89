/*
 * Checks a model that holds a smallest day, a largest day and an optional value between them.
 * Tables of operations run against fresh models, comparing the three dates and the number of
 * messages sent with what each row expects. ModelChecker listens to the model and tests its
 * invariants from inside each message, so a change announced before it is complete fails at once.
 */
#include <gtest/gtest.h>

#include <optional>

#include "gui-toolkit/controls/logical-controls/DateDataModel.h"
#include "platform/data-access/DataException.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// Hours are there to show that the model drops them; the tests that pass none get midnight.
Ref<DateTime> day(int y, int m, int d, int hour = 0) { return DateTime::from_civil({y, m, d, hour, 0, 0, 0}); }
std::string iso(const Ref<DateTime>& d) { return d ? d->info().iso_date().to_utf8() : "null"; }

// Counts the model's messages and checks its invariants after each one.
struct ModelChecker : Observer {
  // Observing starts here, after the model is built, so construction is not counted. The model is
  // held by reference and must outlive the checker.
  explicit ModelChecker(DateDataModel& m) : model(m) { observe(m); }
  void handle_observer_message(Observable& sender, const Any& message) override {
    ++messages;
    EXPECT_EQ(&sender, static_cast<Observable*>(&model));
    EXPECT_TRUE(message.isa<DateDataModelMessage>());
    check();
  }
  // Taking the date of a whole day must change nothing, which is how a leftover time of day is
  // found. An unset value skips both the day check and the range check.
  void check() const {
    EXPECT_FALSE(model.min_value()->after(*model.max_value()));
    for (const auto* d : {&model.min_value(), &model.max_value(), &model.value()})
      if (*d) EXPECT_TRUE((*d)->equals(*DateTime::date(**d))) << "not a day: " << iso(*d);
    if (auto& v = model.value()) {
      EXPECT_FALSE(v->before(*model.min_value()));
      EXPECT_FALSE(v->after(*model.max_value()));
    }
  }
  DateDataModel& model;
  int messages = 0;
};

TEST(DateDataModel, ConstructionReducesAndClamps) {
  // The value of 5 January lies before the range and is moved up to 10 January, whereas crossed
  // bounds, further down, are refused and not swapped.
  auto m = make<DateDataModel>(day(2026, 1, 10, 13), day(2026, 1, 20, 23), day(2026, 1, 5));
  EXPECT_EQ(iso(m->min_value()), "2026-01-10");
  EXPECT_EQ(m->min_value()->info().hour, 0);
  EXPECT_EQ(iso(m->value()), "2026-01-10");
  EXPECT_TRUE(m->initialized());
  auto empty = make<DateDataModel>(day(1, 1, 1), day(9999, 12, 31), nullptr);
  EXPECT_FALSE(empty->has_value());
  EXPECT_EQ(test::raised_message<ValidationException>(
                [] { make<DateDataModel>(day(2026, 2, 1), day(2026, 1, 1), nullptr); }),
            "The minimum value of the DateDataModel must be less than or equal to the maximum value of the "
            "DateDataModel.");
}

// Each step: an operation on a model over 2026-01-10...2026-01-20 holding 2026-01-15, and what it leaves.
TEST(DateDataModel, EveryChangeKeepsTheInvariantsAndSendsOneMessageOnlyWhenSomethingChanged) {
  struct Step {
    const char* what;
    std::function<void(DateDataModel&)> op;
    const char* min;
    const char* max;
    const char* value;
    int messages;
  };
  const char* crossed =
      "The minimum value of the DateDataModel must be less than or equal to the maximum value of the "
      "DateDataModel.";
  // A bound that pushes the value along still sends one message: raising the minimum to the 17th
  // moves the value from the 15th to the 17th in the same change. Times are dropped before
  // comparing, so the same day at another hour sends nothing. Two real changes, as in "unset then
  // set", send two.
  const std::vector<Step> steps = {
      {"same day, other hour", [](auto& m) { m.set_value(day(2026, 1, 15, 8)); }, "2026-01-10", "2026-01-20", "2026-01-15", 0},
      {"new day", [](auto& m) { m.set_value(day(2026, 1, 12, 15)); }, "2026-01-10", "2026-01-20", "2026-01-12", 1},
      {"before the range", [](auto& m) { m.set_value(day(2025, 12, 1)); }, "2026-01-10", "2026-01-20", "2026-01-10", 1},
      {"after the range", [](auto& m) { m.set_value(day(2027, 1, 1)); }, "2026-01-10", "2026-01-20", "2026-01-20", 1},
      {"min above the value", [](auto& m) { m.set_min_value(day(2026, 1, 17)); }, "2026-01-17", "2026-01-20", "2026-01-17", 1},
      {"max below the value", [](auto& m) { m.set_max_value(day(2026, 1, 11, 9)); }, "2026-01-10", "2026-01-11", "2026-01-11", 1},
      {"min below, value stays", [](auto& m) { m.set_min_value(day(2026, 1, 1)); }, "2026-01-01", "2026-01-20", "2026-01-15", 1},
      {"same min, other hour", [](auto& m) { m.set_min_value(day(2026, 1, 10, 18)); }, "2026-01-10", "2026-01-20", "2026-01-15", 0},
      {"same max", [](auto& m) { m.set_max_value(day(2026, 1, 20)); }, "2026-01-10", "2026-01-20", "2026-01-15", 0},
      {"same range", [](auto& m) { m.set_range(day(2026, 1, 10, 1), day(2026, 1, 20, 2)); }, "2026-01-10", "2026-01-20", "2026-01-15", 0},
      {"new range, value stays", [](auto& m) { m.set_range(day(2026, 1, 1), day(2026, 2, 1)); }, "2026-01-01", "2026-02-01", "2026-01-15", 1},
      {"range moves the value", [](auto& m) { m.set_range(day(2026, 3, 1), day(2026, 3, 5)); }, "2026-03-01", "2026-03-05", "2026-03-01", 1},
      {"one-day range", [](auto& m) { m.set_range(day(2026, 1, 15), day(2026, 1, 15)); }, "2026-01-15", "2026-01-15", "2026-01-15", 1},
      {"unset", [](auto& m) { m.unset_value(); }, "2026-01-10", "2026-01-20", "null", 1},
      {"null value", [](auto& m) { m.set_value(nullptr); }, "2026-01-10", "2026-01-20", "null", 1},
      {"unset twice", [](auto& m) { m.unset_value(); m.unset_value(); }, "2026-01-10", "2026-01-20", "null", 1},
      {"unset then set", [](auto& m) { m.unset_value(); m.set_value(day(2026, 1, 15)); }, "2026-01-10", "2026-01-20", "2026-01-15", 2},
  };
  // A new model for each row keeps one operation's result out of the next.
  for (const Step& s : steps) {
    auto m = make<DateDataModel>(day(2026, 1, 10), day(2026, 1, 20), day(2026, 1, 15));
    ModelChecker checker(*m);
    s.op(*m);
    EXPECT_EQ(iso(m->min_value()), s.min) << s.what;
    EXPECT_EQ(iso(m->max_value()), s.max) << s.what;
    EXPECT_EQ(iso(m->value()), s.value) << s.what;
    EXPECT_EQ(checker.messages, s.messages) << s.what;
  }
  // Refused bounds: the error, and nothing changed or sent.
  const std::vector<std::pair<const char*, std::function<void(DateDataModel&)>>> refused = {
      {"max before min", [](auto& m) { m.set_max_value(day(2026, 1, 9)); }},
      {"min after max", [](auto& m) { m.set_min_value(day(2026, 1, 21)); }},
      {"crossed range", [](auto& m) { m.set_range(day(2026, 1, 21), day(2026, 1, 20)); }},
  };
  for (const auto& [what, op] : refused) {
    auto m = make<DateDataModel>(day(2026, 1, 10), day(2026, 1, 20), day(2026, 1, 15));
    ModelChecker checker(*m);
    EXPECT_EQ(test::raised_message<ValidationException>([&] { op(*m); }), crossed) << what;
    // The three dates are joined into one string, so a single comparison shows that the refused
    // call left them all as they were.
    EXPECT_EQ(iso(m->min_value()) + iso(m->max_value()) + iso(m->value()), "2026-01-102026-01-202026-01-15") << what;
    EXPECT_EQ(checker.messages, 0) << what;
  }
  auto m = make<DateDataModel>(day(2026, 1, 10), day(2026, 1, 20), nullptr);
  ModelChecker checker(*m);
  // The value is already unset, so nothing changes and no message goes out.
  m->unset_value();
  EXPECT_EQ(checker.messages, 0);
  // Null unsets a value, but a bound must always exist, so here it raises instead.
  EXPECT_EQ(test::raised_message<CastException>([&] { m->set_min_value(nullptr); }),
            "Cannot convert a value of type Null to DateTime");
}

TEST(DateDataModel, CompareLooksAtCalendarDaysOnly) {
  auto m = make<DateDataModel>(day(1, 1, 1), day(9999, 12, 31), nullptr);
  EXPECT_EQ(m->compare(*day(2026, 1, 12, 1), *day(2026, 1, 12, 23)), 0);
  // One hour apart but across midnight, so the days differ; 22 hours apart within one day, above,
  // compare as equal.
  EXPECT_EQ(m->compare(*day(2026, 1, 12, 23), *day(2026, 1, 13, 0)), -1);
  // The first date has the smaller day number but the later month, so month must outweigh day; the
  // next line asks the same of the year.
  EXPECT_EQ(m->compare(*day(2026, 2, 1), *day(2026, 1, 31)), 1);
  EXPECT_EQ(m->compare(*day(2025, 12, 31), *day(2026, 1, 1)), -1);
}

}  // namespace
}  // namespace orvo
