// The list-model control, the selected-entry iterators and the selection bookkeeping of a list box.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "gui-toolkit/controls/logical-controls/selection.h"
#include "list-model-checker.h"
#include "platform/core/Message.h"

namespace orvo {
namespace {

using test::ints;
using test::model_of;
using test::message_of;

// The bookkeeping with its events logged ("changed", "finished") and the item notifications counted.
struct Selector : MultipleSelectionListControl {
  // The policy is stored before the model is attached. A null model is accepted here, so a
  // subclass can attach its own later together with a creation procedure, as Picky does below.
  explicit Selector(Ref<ListModel> m, SelectionPolicy p = SelectionPolicy::multiple) {
    selection_policy_ = p;
    init_list_model_control(std::move(m));
  }
  void queue_value_changed() override { events.push_back("changed"); }
  void queue_value_finished() override { events.push_back("finished"); }
  void item_selection_changed(ListItem&) override { ++notes; }
  // The outgoing entries must leave the selected count before the base class replaces their items,
  // because afterwards their selection flags can no longer be read from the list. Replacing one of
  // four selected entries thus takes the count from 4 to 3.
  void notify_interval_changed(int l, int u, ListItem* item) override {
    uncount_selected(l, u);
    MultipleSelectionListControl::notify_interval_changed(l, u, item);
  }
  // Same order as for a change: uncount first, while the items of l to u are still in place, then
  // let the base class drop them.
  void notify_interval_removed(int l, int u) override {
    uncount_selected(l, u);
    MultipleSelectionListControl::notify_interval_removed(l, u);
  }
  // Walks the index iterator until its end flag is set, so the result is in list order whatever
  // order the entries were selected in. The index that comes with the end flag is not used.
  std::vector<int> selected() {
    std::vector<int> out;
    auto it = selected_indices();
    for (auto [i, end] = it->read_one(); !end; std::tie(i, end) = it->read_one()) out.push_back(i);
    return out;
  }
  std::vector<std::string> events;
  int notes = 0;
};

using Events = std::vector<std::string>;

// ---- ListModelControl ----------------------------------------------------------------------------------

TEST(ListModelControl, DefaultItemsAreSeparatorsForDashAndValueItemsOtherwise) {
  // The first two items are built from the model at construction and the other two after appends
  // through the control, so both routes are held to the same default rule.
  Selector s(model_of({Any("a"), Any("-")}));
  s.append("-");
  s.append(3);
  EXPECT_NE(dynamic_cast<ListSeparator*>(s.get(1)), nullptr);
  EXPECT_NE(dynamic_cast<ListSeparator*>(s.get(2)), nullptr);
  EXPECT_NE(dynamic_cast<ListValueItem*>(s.get(0)), nullptr);
  EXPECT_EQ(s.get(3)->value().as_int(), 3);
  EXPECT_EQ(s.for_loop_count(), 4);
  EXPECT_THROW(s.get(4), IndexError);
}

// A ready-made item serves only the control it was handed to. The model receives the item's value,
// and the other control builds an item of its own from that.
TEST(ListModelControl, ReadyMadeItemsStayWithTheControlTheyWereGivenTo) {
  auto m = model_of(ints({1, 2}));
  Selector a(m), b(m);
  test::ListModelChecker checker(*m, {&a, &b});
  // The label differs from the value on purpose: b must show 7, which it can only have taken from
  // the value.
  auto item = make<ListValueItem>("shown", kw("value", 7));
  a.insert(item, 1);
  checker.verify();
  EXPECT_EQ(a.get(1), item.get());
  EXPECT_NE(b.get(1), item.get());
  EXPECT_EQ(b.get(1)->value().as_int(), 7);

  // Replacing an entry releases the old item, which then reports no owning control. The new item
  // now belongs to a, so b must refuse it.
  auto other = make<ListValueItem>(9);
  a.set(1, other);
  checker.verify();
  EXPECT_EQ(a.get(1), other.get());
  EXPECT_EQ(item->list_model_control(), nullptr);
  EXPECT_EQ(message_of([&] { b.append(other); }), String("The ListItem already belongs to a list control."));

  // An item that arrives already selected is deselected on entry, without a notification.
  // Otherwise its flag would disagree with a selected count of 0.
  auto selected = make<ListValueItem>(5);
  selected->set_selected_quietly(true);
  a.append(selected);
  EXPECT_FALSE(selected->selected());
  EXPECT_EQ(a.notes, 0);
  EXPECT_EQ(a.selected_count(), 0);
}

TEST(ListModelControl, SwitchingModelsRebuildsUnselectedAndSameModelDoesNothing) {
  auto m = model_of(ints({1, 2, 3}));
  Selector a(m);
  a.select_all_items();
  // The reference keeps the old item alive after the control drops it, so its identity and its
  // owner can still be checked further down.
  Ref<ListItem> first = a.get(0);
  a.set_data_model(m);
  EXPECT_EQ(a.get(0), first.get());
  auto n = model_of(ints({4}));
  a.set_data_model(n);
  EXPECT_EQ(first->list_model_control(), nullptr);
  EXPECT_EQ(a.list_items().size(), 1u);
  EXPECT_FALSE(a.get(0)->selected());
  EXPECT_TRUE(m->controls_used_by().empty());
  // The control has left m, so an append there must not reach its list, which stays at the single
  // entry of n.
  m->append(5);
  EXPECT_EQ(a.list_items().size(), 1u);
  // A rebuild makes new, unselected items even when the model is still the same one, so the
  // selection is lost.
  a.select_all_items();
  a.rebuild_from_data_model();
  EXPECT_EQ(a.selected_item_count(), 0);
}

TEST(ListModelControl, ReportsThatDoNotFitRaise) {
  auto m = model_of(ints({1, 2}));
  Selector a(m);
  // One item cannot stand for the two entries 0 and 1, so both kinds of report are refused before
  // any change. The final size check confirms that the list still has its two items.
  auto item = make<ListValueItem>(1);
  EXPECT_EQ(message_of([&] { a.notify_interval_added(0, 1, item.get()); }),
            String("If item is specified, 'lower' must be equal to 'upper'."));
  EXPECT_EQ(message_of([&] { a.notify_interval_changed(0, 1, item.get()); }),
            String("If item is specified, 'lower' must be equal to 'upper'."));
  EXPECT_THROW(a.notify_interval_removed(1, 5), IndexError);
  EXPECT_THROW(a.notify_interval_changed(-1, 0, nullptr), IndexError);
  EXPECT_EQ(a.list_items().size(), 2u);
}

TEST(ListModelControl, FailingCreationProcLeavesTheItemsMadeSoFar) {
  auto m = model_of(ints({1}));
  struct Picky : Selector {
    // The base starts without a model because items are built as soon as a model is attached, and
    // the creation procedure has to be in place by then.
    explicit Picky(Ref<ListModel> m) : Selector(nullptr) {
      init_list_model_control(std::move(m), [](const Any& v) -> Ref<ListItem> {
        if (v.as_int() > 5) error("too big");
        return make<ListValueItem>(v);
      });
    }
  } a(m);
  // The model takes all three values and holds 1, 2, 9, 3. The control builds an item for 2, fails
  // on 9 and never reaches 3, so it is left with two items.
  EXPECT_THROW(m->concat(ints({2, 9, 3})), Error);
  EXPECT_EQ(a.list_items().size(), 2u);  // 1 and 2
  EXPECT_EQ(a.get(1)->index(), 1);
  // Out of step, the control refuses a report that does not fit rather than corrupt its items.
  EXPECT_THROW(a.rebuild_from_data_model(), Error);
  EXPECT_THROW(m->remove(2), IndexError);  // the 9 goes from the model all the same
  // With the 9 gone, the model holds 1, 2, 3 and each value passes the procedure, so a rebuild
  // brings the control back in step.
  a.rebuild_from_data_model();
  EXPECT_EQ(a.list_items().size(), 3u);
}

// ---- Iterators -----------------------------------------------------------------------------------------

TEST(SelectedIterator, YieldsSelectedEntriesAndFailsAfterTheArrayGrows) {
  Selector s(model_of(ints({0, 1, 2, 3, 4})));
  s.add_selected_index(1);
  s.add_selected_index(3);
  auto indices = s.selected_indices();
  EXPECT_EQ(indices->read_one(), std::make_pair(1, false));
  EXPECT_EQ(indices->read_one(), std::make_pair(3, false));
  // The end is told by the flag, not by the index, since 0 is also a valid index.
  EXPECT_EQ(indices->read_one(), std::make_pair(0, true));

  auto items = s.selected_items();
  EXPECT_EQ(items->read_one().first.get(), s.get(1));
  s.append(5);
  EXPECT_EQ(message_of([&] { items->read_one(); }), String("The list's size changed while iterating."));
  // A reset starts again from the first entry and accepts the new size, so the same iterator can
  // be used after the list has grown.
  items->reset();
  s.add_selected_index(5);
  EXPECT_EQ(items->read_one().first.get(), s.get(1));
  s.remove_selected_index(3);  // seen by the walk in progress
  EXPECT_EQ(items->read_one().first.get(), s.get(5));
  EXPECT_TRUE(items->read_one().second);
}

// ---- Selection bookkeeping -----------------------------------------------------------------------------

TEST(Selection, PolicyRefusesTheOffendingItemOnly) {
  Selector multi(model_of(ints({1, 2, 3})));
  multi.add_selected_index(0);
  multi.add_selected_index(2);
  EXPECT_EQ(multi.selected(), (std::vector<int>{0, 2}));

  Selector single(model_of(ints({1, 2, 3})), SelectionPolicy::single);
  single.add_selected_index(0);
  EXPECT_EQ(message_of([&] { single.add_selected_index(1); }),
            String("Selection on ListBox violates ListBox.selection-policy."));
  // The refused addition leaves the earlier selection and its count as they were.
  EXPECT_EQ(single.selected(), (std::vector<int>{0}));
  EXPECT_EQ(single.selected_count(), 1);
  single.select_index(2);  // deselects first
  EXPECT_EQ(single.selected(), (std::vector<int>{2}));
  EXPECT_THROW(single.select_all_items(), Error);
  // Which items stay selected after the refused call is left open. The rule is that the running
  // count agrees with a fresh count of the selected items.
  EXPECT_EQ(single.selected_count(), single.selected_item_count());

  Selector off(model_of(ints({1})), SelectionPolicy::disabled);
  EXPECT_THROW(off.select_index(0), Error);
  EXPECT_EQ(off.selected_count(), 0);
  // With no entries there is no item for the policy to refuse, so selecting everything succeeds
  // even when selection is disabled.
  Selector empty(make<DefaultListModel>(), SelectionPolicy::disabled);
  empty.select_all_items();
}

TEST(Selection, RangeErrorsNameTheOperation) {
  Selector s(model_of(ints({1})));
  EXPECT_EQ(message_of([&] { s.select_index(1); }), String("Error in ListBox.select-index: Index out of range."));
  EXPECT_EQ(message_of([&] { s.select_index_with_events(-1); }),
            String("Error in ListBox.select-index: Index out of range."));
  EXPECT_EQ(message_of([&] { s.add_selected_index(1); }),
            String("Error in ListBox.add-selected-index: Index out of range."));
  EXPECT_EQ(message_of([&] { s.remove_selected_index(1); }),
            String("Error in ListBox.remove-selected-index: Index out of range."));
  EXPECT_TRUE(s.events.empty());
}

TEST(Selection, SelectIndexWithEventsQueuesChangedOnlyOnAChange) {
  Selector s(model_of(ints({1, 2})));
  s.select_index_with_events(1);
  EXPECT_EQ(s.events, (Events{"changed", "finished"}));
  s.events.clear();
  // Selecting the index that is already selected alone changes nothing, so only the finished event
  // is queued.
  s.select_index_with_events(1);
  EXPECT_EQ(s.events, (Events{"finished"}));
  EXPECT_FALSE(s.pending_value());
}

TEST(Selection, SelectIndicesChecksEveryIndexBeforeChangingAnything) {
  Selector s(model_of(ints({0, 1, 2, 3})));
  s.add_selected_index(0);
  s.add_selected_index(1);
  // 2 is unselected, 9 out of range: nothing may change.
  EXPECT_EQ(message_of([&] { s.select_indices_with_events({2, 9}); }),
            String("Error in ListBox.select-indices-with-event: Index out of range."));
  EXPECT_EQ(s.selected(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(s.events.empty());

  // The same set in another order is no change, so only the finished event follows.
  s.select_indices_with_events({1, 0});
  EXPECT_EQ(s.events, (Events{"finished"}));
  s.events.clear();
  s.select_indices_with_events({1, 1});  // one index named twice is not the selected pair
  EXPECT_EQ(s.selected(), (std::vector<int>{1}));
  EXPECT_EQ(s.events, (Events{"changed", "finished"}));
  s.events.clear();
  s.select_indices_with_events({3, 2});
  EXPECT_EQ(s.selected(), (std::vector<int>{2, 3}));
  EXPECT_EQ(s.events, (Events{"changed", "finished"}));
}

TEST(Selection, ValuesSelectFirstOccurrencesAndSkipWhatIsMissing) {
  Selector s(model_of({Any("a"), Any("b"), Any("a"), Any(3)}));
  // 3.0 matches the integer entry 3, "a" selects index 0 and not its second occurrence at 2, "zz"
  // is skipped, and the repeated "a" adds nothing.
  s.select_values(ValueArray::of({Any(3.0), Any("a"), Any("zz"), Any("a")}));
  EXPECT_EQ(s.selected(), (std::vector<int>{0, 3}));
  EXPECT_EQ(ValueArray(s.selected_values()).object_describe(), String("{a, 3}"));
  // A single value works like an array of one. When it is missing from the list, the old selection
  // is still cleared.
  s.select_values("zz");
  EXPECT_TRUE(s.selected().empty());
  s.select_values("b");
  EXPECT_EQ(s.selected(), (std::vector<int>{1}));
  // A list model given as the value stands for its entries, here "a" and "b".
  s.select_values(Any(model_of({Any("a"), Any("b")})));
  EXPECT_EQ(s.selected(), (std::vector<int>{0, 1}));

  // Many values at once take the bulk lookup; it must agree.
  std::vector<Any> many;
  for (int i = 0; i < 20; ++i) many.push_back(i % 2 ? Any("b") : Any(3));
  s.select_values(ValueArray::of(many));
  EXPECT_EQ(s.selected(), (std::vector<int>{1, 3}));

  s.events.clear();
  // Entries 1 and 3 are already selected from the step before, so naming their values in another
  // order is no change.
  s.set_value_with_events(ValueArray::of({Any("b"), Any(3)}));
  EXPECT_EQ(s.events, (Events{"finished"}));
  s.set_value_with_events("a");
  EXPECT_EQ(s.events, (Events{"finished", "changed", "finished"}));

  Selector single(model_of(ints({1, 2})), SelectionPolicy::single);
  // The first value is selected before the second breaks the policy, and it stays selected after
  // the error.
  EXPECT_THROW(single.select_values(ValueArray::of(ints({1, 2}))), Error);
  EXPECT_EQ(single.selected(), (std::vector<int>{0}));
}

TEST(Selection, ReplacedAndRemovedEntriesLeaveTheCountWithoutEvents) {
  auto m = model_of(ints({0, 1, 2, 3}));
  Selector s(m);
  s.select_all_items();
  m->set(1, 9);
  EXPECT_EQ(s.selected_count(), 3);
  EXPECT_FALSE(s.get(1)->selected());
  // Removes two entries starting at index 2. Both were selected, so the count goes from 3 to 1 and
  // only entry 0 remains in it.
  m->remove(2, 2);
  EXPECT_EQ(s.selected_count(), 1);
  EXPECT_EQ(s.selected_count(), s.selected_item_count());
  m->clear();
  EXPECT_EQ(s.selected_count(), 0);
  EXPECT_TRUE(s.events.empty());
}

// ---- Random mutations under the checker ----------------------------------------------------------------

TEST(ListModelChecker, TwoControlsFollowASeededRandomSequence) {
  auto m = model_of(ints({0, 1, 2}));
  Selector a(m), b(m);
  auto consistent = [](ListModelControl& c) {
    // The cast holds because the checker is given nothing but Selector objects.
    auto& s = static_cast<Selector&>(c);
    ASSERT_EQ(s.selected_count(), s.selected_item_count());
  };
  test::ListModelChecker checker(*m, {&a, &b}, consistent);
  // The fixed seed makes a failing run repeatable with the same standard library. The
  // distribution's mapping may differ between libraries, so the steps may differ too.
  std::mt19937 rng(20261222);
  // Gives 0 to n - 1. For n of 0 the upper bound is held at 0, because a distribution with its
  // bounds reversed is undefined.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, std::max(n - 1, 0))(rng); };
  for (int step = 0; step < 2000; ++step) {
    const int n = m->size();
    Selector& via = pick(2) ? a : b;
    switch (pick(14)) {
      case 0: m->append(pick(50)); break;
      // The range n + 1 lets the position equal the size, so inserting at the end is covered too.
      case 1: m->insert(pick(50), pick(n + 1)); break;
      case 2: if (n) m->set(pick(n), pick(50)); break;
      // The count of 1 to 3 can run past the end, for instance three entries from the last index.
      case 3: if (n) m->remove(pick(n), 1 + pick(3), false); break;
      case 4: m->concat(ints({pick(50), pick(50)})); break;
      case 5: m->splice(ints({pick(50)}), pick(n + 1)); break;
      case 6: m->sort(); break;
      case 7: m->reverse(); break;
      // Reading each value as an int works because this sequence puts nothing but ints into the
      // model.
      case 8: m->filter([&](const Any& v) { return v.as_int() % 7 != 0; }); break;
      // Each step makes a new item, since an item that already belongs to a control would be
      // refused.
      case 9: via.append(make<ListValueItem>(pick(50))); break;
      case 10: if (n) via.set(pick(n), make<ListValueItem>(pick(50))); break;
      case 11: if (n) via.add_selected_index(pick(n)); break;
      // Clearing above 40 entries works against the many steps that add, so the list and the cost
      // of checking it do not keep growing.
      case 12: if (n > 40) m->clear(); else via.insert(pick(50), pick(n + 1)); break;
      case 13: via.select_all_items(); break;
    }
    checker.verify();
    // A fatal assertion returns only from the function it stands in, so the loop has to look for
    // one itself. Otherwise it would go on mutating after the first mismatch.
    if (::testing::Test::HasFatalFailure()) FAIL() << "at step " << step;
  }
  // Guards against a run that passes only because the checker heard too few reports.
  EXPECT_GT(checker.reports(), 1000);
}

}  // namespace
}  // namespace orvo
