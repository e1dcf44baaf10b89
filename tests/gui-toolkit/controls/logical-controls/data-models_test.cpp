// List models: the report of every mutation, failures, registration, search and sort; list items.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "list-model-checker.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Label.h"
#include "platform/gui-base/menus/MenuItem.h"

namespace orvo {
namespace {

using test::ints;
using test::model_of;

// A control that logs each report it hears ("added 1 2") and keeps its items like any other.
struct RecordingControl : ListModelControl {
  // Clears whatever was logged while the control was attached, so a test sees only the reports of
  // its own mutations. Virtual calls made from this constructor stop at RecordingControl's
  // overrides: a struct derived from it, such as Failing or Dropping below, does not have its own
  // override run for the entries already in the model.
  explicit RecordingControl(Ref<ListModel> m) { init_list_model_control(std::move(m)); log.clear(); }
  // The report is logged first and then passed to the base class, which keeps the list items in
  // step with the model. Without that second call the log would look right while list_items() fell
  // behind.
  void notify_interval_added(int l, int u, ListItem* item) override {
    log.push_back("added " + std::to_string(l) + " " + std::to_string(u));
    ListModelControl::notify_interval_added(l, u, item);
  }
  void notify_interval_removed(int l, int u) override {
    log.push_back("removed " + std::to_string(l) + " " + std::to_string(u));
    ListModelControl::notify_interval_removed(l, u);
  }
  void notify_interval_changed(int l, int u, ListItem* item) override {
    log.push_back("changed " + std::to_string(l) + " " + std::to_string(u));
    ListModelControl::notify_interval_changed(l, u, item);
  }
  // Selection changes are not logged, so the log holds interval reports alone; CountingControl
  // overrides this where selection matters.
  void notify_item_selected(ListItem&) override {}
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Reads each entry with as_int, so it suits only models that hold nothing but ints.
std::vector<int> contents(const DefaultListModel& m) {
  std::vector<int> out;
  for (auto& v : m.array()) out.push_back(v.as_int());
  return out;
}

// One row of the table below. Two controls watch the model, but mutate receives only a, so b is
// the bystander: its log shows what a control hears when it is not the source of the change.
struct ReportCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<int> initial;
  std::function<void(DefaultListModel&, RecordingControl& a)> mutate;
  std::vector<int> after;
  Log heard_by_a;
  Log heard_by_b;
};

class ReportTable : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportTable, ReportsFollowEachChange) {
  const ReportCase& c = GetParam();
  auto model = model_of(std::vector<Any>(c.initial.begin(), c.initial.end()));
  // Registers a before b. Both are attached after the model is filled, so the initial entries
  // appear in neither log.
  RecordingControl a(model), b(model);
  test::ListModelChecker checker(*model, {&a, &b});
  c.mutate(*model, a);
  // Runs after mutate has returned, since in the -quietly rows a brings its own items up to date
  // only after the model has changed.
  checker.verify();
  EXPECT_EQ(contents(*model), c.after);
  EXPECT_EQ(a.log, c.heard_by_a);
  EXPECT_EQ(b.log, c.heard_by_b);
}

// The values differ from their indices, so a row that confused the two would fail: filter tests
// values such as 11, filter_keys tests positions such as 3.
const std::vector<int> five = {10, 11, 12, 13, 14};

// Interval bounds are inclusive, so an empty interval has its upper bound below the lower:
// clearing an empty model reports 0 -1, and removing at 7 from five entries reports 7 4. The
// filters report each removal at the index it has by then. Filtering five for odd values drops 10
// at 0, then 12 at 1, then 14 at 2, because each removal shifts the rest down. filter_keys judges
// the original positions, so dropping keys 0, 1 and 2 reports index 0 three times.
INSTANTIATE_TEST_SUITE_P(
    DefaultListModel, ReportTable,
    ::testing::Values(
        ReportCase{"append", {1, 2}, [](auto& m, auto&) { m.append(3); }, {1, 2, 3}, {"added 2 2"}, {"added 2 2"}},
        ReportCase{"insert", {1, 2}, [](auto& m, auto&) { m.insert(9, 1); }, {1, 9, 2}, {"added 1 1"}, {"added 1 1"}},
        ReportCase{"set", {1, 2}, [](auto& m, auto&) { m.set(1, 7); }, {1, 7}, {"changed 1 1"}, {"changed 1 1"}},
        ReportCase{"clear", {1, 2, 3}, [](auto& m, auto&) { m.clear(); }, {}, {"removed 0 2"}, {"removed 0 2"}},
        ReportCase{"clear_empty", {}, [](auto& m, auto&) { m.clear(); }, {}, {"removed 0 -1"}, {"removed 0 -1"}},
        ReportCase{"remove_one", five, [](auto& m, auto&) { m.remove(1); }, {10, 12, 13, 14}, {"removed 1 1"}, {"removed 1 1"}},
        ReportCase{"remove_range", five, [](auto& m, auto&) { m.remove(1, 3); }, {10, 14}, {"removed 1 3"}, {"removed 1 3"}},
        ReportCase{"remove_past_end", five, [](auto& m, auto&) { m.remove(3, 10, false); }, {10, 11, 12},
                   {"removed 3 4"}, {"removed 3 4"}},
        ReportCase{"remove_beyond_end", five, [](auto& m, auto&) { m.remove(7, 2, false); }, five,
                   {"removed 7 4"}, {"removed 7 4"}},
        ReportCase{"push", {1}, [](auto& m, auto&) { m.push(2); }, {1, 2}, {"added 1 1"}, {"added 1 1"}},
        ReportCase{"pop", {1, 2}, [](auto& m, auto&) { EXPECT_EQ(m.pop().as_int(), 2); }, {1}, {"removed 1 1"},
                   {"removed 1 1"}},
        ReportCase{"concat", {1}, [](auto& m, auto&) { m.concat(ints({2, 3})); }, {1, 2, 3}, {"added 1 2"}, {"added 1 2"}},
        ReportCase{"concat_empty", {1}, [](auto& m, auto&) { m.concat({}); }, {1}, {"added 1 0"}, {"added 1 0"}},
        ReportCase{"splice", {1, 4}, [](auto& m, auto&) { m.splice(ints({2, 3}), 1); }, {1, 2, 3, 4}, {"added 1 2"},
                   {"added 1 2"}},
        ReportCase{"splice_empty", {1}, [](auto& m, auto&) { m.splice({}, 0); }, {1}, {"added 0 -1"}, {"added 0 -1"}},
        ReportCase{"sort", {3, 1, 2}, [](auto& m, auto&) { m.sort(); }, {1, 2, 3}, {"changed 0 2"}, {"changed 0 2"}},
        ReportCase{"sort_descending", {3, 1, 2},
                   [](auto& m, auto&) { m.sort([](const Any& a, const Any& b) { return a.as_int() > b.as_int(); }); },
                   {3, 2, 1}, {"changed 0 2"}, {"changed 0 2"}},
        ReportCase{"sort_empty", {}, [](auto& m, auto&) { m.sort(); }, {}, {"changed 0 -1"}, {"changed 0 -1"}},
        ReportCase{"reverse", {1, 2, 3}, [](auto& m, auto&) { m.reverse(); }, {3, 2, 1}, {"changed 0 2"}, {"changed 0 2"}},
        ReportCase{"filter", five, [](auto& m, auto&) { m.filter([](const Any& v) { return v.as_int() % 2 == 1; }); },
                   {11, 13}, {"removed 0 0", "removed 1 1", "removed 2 2"}, {"removed 0 0", "removed 1 1", "removed 2 2"}},
        ReportCase{"filter_keys", five, [](auto& m, auto&) { m.filter_keys([](int k) { return k >= 3; }); }, {13, 14},
                   {"removed 0 0", "removed 0 0", "removed 0 0"}, {"removed 0 0", "removed 0 0", "removed 0 0"}},
        ReportCase{"clone_range", five,
                   [](auto& m, auto&) { EXPECT_EQ(contents(*m.clone_range(1, 3)), (std::vector<int>{11, 12})); }, five,
                   {}, {}},
        // The -quietly mutations skip their source, which then updates itself (unlogged here).
        ReportCase{"append_quietly", {1},
                   [](auto& m, auto& a) { m.append_quietly(2, &a), a.ListModelControl::notify_interval_added(1, 1); },
                   {1, 2}, {}, {"added 1 1"}},
        ReportCase{"insert_quietly", {1},
                   [](auto& m, auto& a) { m.insert_quietly(2, 0, &a), a.ListModelControl::notify_interval_added(0, 0); },
                   {2, 1}, {}, {"added 0 0"}},
        ReportCase{"set_quietly", {1},
                   [](auto& m, auto& a) { m.set_quietly(0, 2, &a), a.ListModelControl::notify_interval_changed(0, 0); },
                   {2}, {}, {"changed 0 0"}},
        // Through a control: a plain value reaches both, a ready-made item only the other one.
        ReportCase{"control_append_value", {1}, [](auto&, auto& a) { a.append(2); }, {1, 2}, {"added 1 1"},
                   {"added 1 1"}},
        ReportCase{"control_append_item", {1}, [](auto&, auto& a) { a.append(make<ListValueItem>(2)); }, {1, 2},
                   {"added 1 1"}, {"added 1 1"}},
        ReportCase{"control_set_item", {1}, [](auto&, auto& a) { a.set(0, make<ListValueItem>(5)); }, {5},
                   {"changed 0 0"}, {"changed 0 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultListModel, RefusedMutationsChangeAndReportNothing) {
  auto m = model_of(ints({1, 2, 3}));
  RecordingControl a(m);
  // The second argument is a count: two entries from index 2 would need index 3 as well. By
  // default that raises; the table rows that pass false as the third argument have the range cut
  // at the end instead.
  EXPECT_THROW(m->remove(2, 2), IndexError);
  EXPECT_THROW(m->remove(-1), IndexError);
  EXPECT_THROW(m->get(3), IndexError);
  EXPECT_THROW(m->set(-1, 0), IndexError);
  EXPECT_THROW(m->insert(0, 4), IndexError);
  EXPECT_THROW(m->splice(ints({1}), 5), IndexError);
  // The lower bound lies above the upper. In a valid call the upper bound is exclusive:
  // clone_range(1, 3) in the table yields entries 1 and 2.
  EXPECT_THROW(m->clone_range(2, 1), IndexError);
  EXPECT_EQ(contents(*m), (std::vector<int>{1, 2, 3}));
  // Holds only if each bound is checked before anything is reported, and the contents above only
  // if it is checked before anything is changed.
  EXPECT_TRUE(a.log.empty());
  auto empty = make<DefaultListModel>();
  EXPECT_THROW(empty->pop(), IndexError);
}

// Supplies just the reading half of a model, with each value equal to its index; the mutations
// come from ReadOnlyListModel. The iterator is null, so nothing in a test may walk this model
// through to_iterator.
struct FixedModel : ReadOnlyListModel {
  Any get(int i) const override { return i; }
  int size() const override { return 3; }
  Ref<SequenceIterator<Any>> to_iterator() const override { return nullptr; }
  // Ignores the equality, direction and start arguments, and expects an int. As values equal
  // indices, 2 is found at 2 and 3 gives -1.
  int find(const Any& v, const EqualityProc&, SearchDirection, std::optional<int>) const override {
    return v.as_int() < 3 ? v.as_int() : -1;
  }
};

TEST(ReadOnlyListModel, EveryMutationRaises) {
  auto m = make<FixedModel>();
  RecordingControl a(m);
  EXPECT_EQ(a.list_items().size(), 3u);
  // The last two go through the control rather than the model. They must raise the same error,
  // both for a plain value and for a ready-made item.
  const std::vector<std::function<void()>> mutations = {
      [&] { m->append(1); }, [&] { m->insert(1, 0); }, [&] { m->set(0, 1); }, [&] { m->clear(); },
      [&] { m->remove(0); }, [&] { a.append(4); }, [&] { a.append(make<ListValueItem>(4)); }};
  for (auto& mutate : mutations) {
    try {
      mutate();
      // Records a failure without leaving the loop, so the remaining mutations are still tried.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), String("Attempted to modify an unmodifiable ListModel."));
    }
  }
  EXPECT_TRUE(a.log.empty());
  // The control must not keep an item for an append that its model refused, or it would hold four
  // items for three entries.
  EXPECT_EQ(a.list_items().size(), 3u);
}

TEST(ListModel, RegistrationKeepsOneEntryPerControlInOrder) {
  auto m = model_of(ints({1}));
  RecordingControl a(m), b(m);
  // A second registration neither adds an entry nor moves the control to the end: the order stays
  // a, b. A duplicate entry would make a hear each report twice.
  m->register_control(a);
  EXPECT_EQ(m->controls_used_by(), (std::vector<ListModelControl*>{&a, &b}));
  auto other = make<DefaultListModel>();
  other->unregister_control(a);  // not registered there: nothing
  m->unregister_control(a);
  EXPECT_EQ(m->controls_used_by(), (std::vector<ListModelControl*>{&b}));
  m->append(2);
  EXPECT_TRUE(a.log.empty());
  EXPECT_EQ(b.log, Log{"added 1 1"});
}

TEST(ListModel, ReportReachesTheControlsRegisteredWhenItStarts) {
  // The first control drops the second from the model while hearing an append; the second must still hear
  // that append (its items would no longer match the model otherwise) and nothing after it.
  struct Dropping : RecordingControl {
    using RecordingControl::RecordingControl;
    // Stays null until b exists, and while it is null the control behaves like a plain
    // RecordingControl.
    ListModelControl* victim = nullptr;
    void notify_interval_added(int l, int u, ListItem* item) override {
      RecordingControl::notify_interval_added(l, u, item);
      // Unregisters the victim while the model is still in the middle of reporting, after this
      // control has updated its own items. The walk therefore has to cope with the list of
      // controls changing under it.
      if (victim) data_model()->unregister_control(*victim);
    }
  };
  auto m = model_of(ints({1}));
  Dropping a(m);
  RecordingControl b(m);
  a.victim = &b;
  {
    // The scope ends the checker before the append of 3. From then on b is no longer told of
    // changes, so its two items rightly differ from the model's three.
    test::ListModelChecker checker(*m, {&a, &b});
    m->append(2);
  }
  EXPECT_EQ(b.log, Log{"added 1 1"});
  EXPECT_EQ(b.list_items().size(), 2u);
  EXPECT_EQ(m->controls_used_by(), (std::vector<ListModelControl*>{&a}));
  a.victim = nullptr;
  m->append(3);
  EXPECT_EQ(b.log, Log{"added 1 1"});
}

TEST(ListModel, ControlRaisingStopsTheWalkAfterTheChange) {
  struct Failing : RecordingControl {
    using RecordingControl::RecordingControl;
    // Raises without calling the base class. Since a is registered first, the exception ends the
    // report before b's turn.
    void notify_interval_added(int, int, ListItem*) override { error("boom"); }
  };
  auto m = model_of(ints({1}));
  Failing a(m);
  RecordingControl b(m);
  EXPECT_THROW(m->append(2), Error);
  // The entry is already in the model when the control raises, and it is not rolled back. The
  // caller sees an error although the change was made.
  EXPECT_EQ(contents(*m), (std::vector<int>{1, 2}));
  EXPECT_TRUE(b.log.empty());
}

TEST(ListModel, ControlDestroyedFirstOrModelDestroyedFirstLeavesNothingDangling) {
  auto m = model_of(ints({1}));
  // Declared outside the block so that the item outlives the control that made it.
  Ref<ListItem> kept;
  {
    RecordingControl a(m);
    kept = a.list_items()[0];
  }
  EXPECT_TRUE(m->controls_used_by().empty());
  // The destroyed control has to detach its items. Otherwise the kept item would still point at
  // it, and asking for its value would go through a dead control.
  EXPECT_EQ(kept->list_model_control(), nullptr);
  EXPECT_TRUE(kept->value().is_null());
  auto late = std::make_unique<RecordingControl>(make<DefaultListModel>());
  m = nullptr;
  late.reset();
}

TEST(DefaultListModel, FindSearchesEitherWayFromItsStart) {
  auto m = model_of({Any(1), Any("a"), Any(2.0), Any("a"), Any(1)});
  EXPECT_EQ(m->find(2), 2);  // numbers by value
  EXPECT_EQ(m->find("a"), 1);
  EXPECT_EQ(m->find("a", {}, SearchDirection::backward), 3);
  // The start index limits the search: beginning at 1 skips the match at 0 and finds the one at 4.
  // The backward search below begins at 3, so it misses 4 and finds 0.
  EXPECT_EQ(m->find(1, {}, SearchDirection::forward, 1), 4);
  EXPECT_EQ(m->find(1, {}, SearchDirection::backward, 3), 0);
  EXPECT_EQ(m->find("b"), -1);
  // A caller's equality replaces the default one, so here the string "2.0" matches the number at
  // index 2 through its display text.
  auto by_text = [](const Any& a, const Any& b) { return a.to_display_string() == b.to_display_string(); };
  EXPECT_EQ(m->find(Any("2.0"), by_text), 2);
  // Searching backward in an empty model has no last entry to begin from and must still answer -1.
  EXPECT_EQ(make<DefaultListModel>()->find(1, {}, SearchDirection::backward), -1);
}

TEST(DefaultListModel, BulkFindAgreesWithFind) {
  auto shared = make<DefaultListModel>();
  // Mixes kinds whose equality is easy to get wrong: an int and a double of the same value, null,
  // a bool, a shared object, NaN, a character and a distance.
  std::vector<Any> values = {Any(1), Any(1.0), Any("x"), Any(nullptr), Any(true), Any(std::int64_t(7)), Any(shared),
                             Any(std::nan("")), Any(u'c'), Any(Distance::pt(2))};
  auto m = model_of(values);
  std::vector<Any> probes = values;
  probes.insert(probes.end(), {Any(7.0), Any("y"), Any(make<DefaultListModel>()), Any(false), Any(2)});
  std::vector<int> expected;
  // The expected positions come from find itself, so the test fixes no equality rule of its own.
  // It demands only that find_each gives the same answer for each probe, present or absent.
  for (auto& p : probes) expected.push_back(m->find(p));
  EXPECT_EQ(m->find_each(probes), expected);
}

TEST(DefaultListModel, SortIsStableAndSurvivesAnInconsistentOrder) {
  auto m = model_of({Any("b"), Any(2), Any("a"), Any(1.5), Any(nullptr), Any(std::nan("")), Any(1)});
  m->sort();
  std::vector<String> shown;
  for (auto& v : m->array()) shown.push_back(v.to_display_string());
  // The default order puts numbers first by value, with NaN after the others, then strings, then
  // null, although the kinds cannot be compared directly.
  EXPECT_EQ(shown, (std::vector<String>{"1", "1.5", "2", "nan", "a", "b", "null"}));

  std::vector<Any> pairs;
  for (int i = 0; i < 40; ++i) pairs.push_back(i);
  auto stable = model_of(pairs);
  // Compares remainders only, so many entries tie: the result runs 0, 3, 6 up to 39, then 1, 4 and
  // so on.
  stable->sort([](const Any& a, const Any& b) { return a.as_int() % 3 < b.as_int() % 3; });
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    int x = stable->array()[i - 1].as_int(), y = stable->array()[i].as_int();
    // Neighbours either step up to a larger remainder, as 39 to 1 does, or share one and keep
    // their original rising order, as 0 and 3 do. The second half is what proves stability.
    EXPECT_TRUE(x % 3 < y % 3 || (x % 3 == y % 3 && x < y));
  }
  int calls = 0;
  // The answer alternates between false and true whatever the arguments, which is no valid
  // ordering; std::sort would have undefined behaviour with it. No particular order can be
  // expected, so only the size is checked.
  stable->sort([&](const Any&, const Any&) { return ++calls % 2 == 0; });  // answers at random
  EXPECT_EQ(stable->size(), 40);
}

TEST(DefaultListModel, IteratorWalksTheValues) {
  auto m = model_of(ints({4, 5}));
  auto it = m->to_iterator();
  std::vector<int> seen;
  // read_one returns a value with an end flag, and the flag is tested before the value is used.
  // The std::tie assigns the next pair to the same two names.
  for (auto [v, end] = it->read_one(); !end; std::tie(v, end) = it->read_one()) seen.push_back(v.as_int());
  EXPECT_EQ(seen, (std::vector<int>{4, 5}));
  // The iterator has run to its end, and reset makes it start again from the first value.
  it->reset();
  EXPECT_EQ(it->read_one().first.as_int(), 4);
}

// ---- Items ---------------------------------------------------------------------------------------------

TEST(ListItems, ValueComesFromTheModelOnceAttached) {
  // With a value keyword, the positional argument is only the text shown. Without one, as in plain
  // below, it serves as the value too.
  auto shown_only = make<ListValueItem>("three", kw("value", 3));
  EXPECT_EQ(shown_only->init_value().as_int(), 3);
  EXPECT_TRUE(shown_only->value().is_null());  // detached
  auto plain = make<ListValueItem>("a");
  EXPECT_EQ(plain->init_value().as_string(), String("a"));

  auto m = model_of(ints({1}));
  RecordingControl a(m);
  // The control takes this very item instead of building a new one, and the model receives its
  // initial value, 3, at index 1.
  a.append(shown_only);
  EXPECT_EQ(shown_only->list_model_control(), &a);
  EXPECT_EQ(shown_only->index(), 1);
  EXPECT_EQ(shown_only->value().as_int(), 3);
  m->set_quietly(1, 8, &a);  // a keeps its item; its value is the model's
  EXPECT_EQ(shown_only->value().as_int(), 8);
  EXPECT_EQ(shown_only->init_value().as_int(), 3);
}

TEST(ListItems, SeparatorIsNeverSelected) {
  auto sep = make<ListSeparator>();
  EXPECT_EQ(sep->init_value().as_string(), String("-"));
  // Selecting a separator is ignored without an error.
  sep->set_selected(true);
  EXPECT_FALSE(sep->selected());
  EXPECT_FALSE(sep->selectable());
  // The "-" is just the default value, and a value keyword replaces it.
  EXPECT_EQ(make<ListSeparator>(kw("value", 5))->init_value().as_int(), 5);
  // An ASSERT, because the next line reads child 0 and must not run when there is none.
  ASSERT_EQ(sep->graphical_child_count(), 1u);
  EXPECT_NE(dynamic_cast<MenuSeparator*>(sep->graphical_children()[0].get()), nullptr);
  // The "-" is a value, not a label, so it does not turn up as text.
  EXPECT_EQ(sep->get_text(), String());
}

TEST(ListItems, LabelOverridesOnlyWhatIsShown) {
  auto item = make<ListValueItem>("three", kw("value", 3));
  EXPECT_EQ(item->get_text(), String("three"));
  auto labelled = make<ListValueItem>("x", kw("label", "shown"));
  EXPECT_EQ(labelled->get_text(), String("shown"));
  EXPECT_EQ(labelled->init_value().as_string(), String("x"));
  labelled->set_label("one");
  // A second label replaces the first. If it were added beside it, the child count below would be
  // 2.
  labelled->set_label("two");
  EXPECT_EQ(labelled->graphical_child_count(), 1u);
  EXPECT_EQ(labelled->get_text(), String("two"));
  EXPECT_EQ(make<ListValueItem>(4)->get_text(), String("4"));
  EXPECT_EQ(item->style_element(), String("ListValueItem"));
  EXPECT_EQ(make<ListSeparator>()->style_element(), String("ListSeparator"));
  item->set_option(opt::style_element, String("Fancy"));
  EXPECT_EQ(item->style_element(), String("Fancy"));
}

// A control that counts the selection changes it is told of.
struct CountingControl : RecordingControl {
  using RecordingControl::RecordingControl;
  // Reads the item's state at the time of the call, so the item must have changed before it
  // notifies. The total is a balance: one selection and one deselection bring it back to 0.
  void notify_item_selected(ListItem& item) override { told += item.selected() ? 1 : -1; }
  bool highlights_selected_items() const override { return highlight; }
  int told = 0;
  bool highlight = true;
};

TEST(ListItems, OwnEnabledFalseDeselectsAndRefusesButAnInheritedOneDoesNot) {
  auto off = make<ListValueItem>("x", kw("enabled?", false));
  off->set_selected(true);
  EXPECT_FALSE(off->selected());

  auto m = model_of(ints({1, 2}));
  CountingControl c(m);
  ListItem* item = c.get(0);
  item->set_selected(true);
  EXPECT_EQ(c.told, 1);
  item->set_option(opt::enabled, false);  // deselected through the notifying setter
  EXPECT_FALSE(item->selected());
  // Back to 0 shows that the control was told of the deselection; a silent one would have left the
  // count at 1.
  EXPECT_EQ(c.told, 0);
  item->set_option(opt::enabled, true);  // a local true is dropped: the item inherits again
  EXPECT_FALSE(item->has_local_option(opt::enabled));
  item->set_selected(true);
  EXPECT_TRUE(item->selected());

  auto holder = make<Frame>(kw("enabled?", false));
  // Has no enabled option of its own and takes the false from holder. Only an item's own false
  // blocks selection, which is why the set_selected below succeeds.
  auto inside = make<ListValueItem>("y");
  holder->add(inside);
  EXPECT_FALSE(inside->enabled());
  inside->set_selected(true);  // inside a disabled parent, still selectable
  EXPECT_TRUE(inside->selected());
  inside->set_option(opt::enabled, true);  // cannot be enabled inside a disabled parent
  EXPECT_FALSE(inside->enabled());
  auto free = make<ListValueItem>("z");
  free->set_option(opt::enabled, true);  // true already in effect: dropped all the same
  EXPECT_FALSE(free->has_local_option(opt::enabled));
}

TEST(ListItems, HighlightFollowsSelectionAndTheControlsFills) {
  auto m = model_of(ints({1}));
  CountingControl c(m);
  // The fills belong to the control, and the item copies them into its own local options when it
  // is selected.
  c.list_item_selected_background = String("navy");
  c.list_item_selected_foreground = String("white");
  ListItem* item = c.get(0);
  item->set_selected(true);
  EXPECT_EQ(item->get_option(opt::background).as_string(), String("navy"));
  EXPECT_EQ(item->get_option(opt::color).as_string(), String("white"));
  item->set_selected(false);
  // Deselecting removes the local options rather than setting other colours, so the item inherits
  // its look again.
  EXPECT_FALSE(item->has_local_option(opt::background));
  EXPECT_FALSE(item->has_local_option(opt::color));
  // With highlighting off, selecting the item leaves its options alone.
  c.highlight = false;
  item->set_selected(true);
  EXPECT_FALSE(item->has_local_option(opt::background));
}

TEST(ListItemDragee, DragsTheSelectedItemsOfTheList) {
  auto m = model_of(ints({0, 1, 2, 3}));
  CountingControl c(m);
  auto dragee = make<ListItemDragee>(kw("drag-graphic", make<Frame>()));
  EXPECT_NE(dragee->drag_graphic(), nullptr);
  EXPECT_TRUE(dragee->get_visuals_to_drag().empty());  // attached to nothing
  auto plain = make<Frame>();
  // A graphic that is not a list item gives nothing to drag, the same as no graphic at all.
  dragee->set_graphic(plain.get());
  EXPECT_TRUE(dragee->get_visuals_to_drag().empty());
  auto loose = make<ListValueItem>("x");
  // An item that belongs to no control has no list selection to consult, so it drags itself
  // although it is not selected.
  dragee->set_graphic(loose.get());
  EXPECT_EQ(dragee->get_visuals_to_drag(), (std::vector<Ref<Visual>>{Ref<Visual>(loose.get())}));
  // Selected in the order 3, 1, yet the result below is 1, 3: the dragged items follow the list,
  // not the order of selection.
  c.get(3)->set_selected(true);
  c.get(1)->set_selected(true);
  // The grabbed item only leads to its control. The selection there decides what is dragged, so
  // item 0 itself is left out.
  dragee->set_graphic(c.get(0));  // not selected itself
  EXPECT_EQ(dragee->get_visuals_to_drag(), (std::vector<Ref<Visual>>{Ref<Visual>(c.get(1)), Ref<Visual>(c.get(3))}));
}

}  // namespace
}  // namespace orvo
