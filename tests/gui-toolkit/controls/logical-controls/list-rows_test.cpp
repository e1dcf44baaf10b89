// The storage under the list controls: the gap array, the selection ranges, light rows made on first need,
// range notes to the UI, and the typed model getter.
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/list-control-uis.h"
#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "list-model-checker.h"
#include "platform/gui-base/GuiErrors.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using test::message_of;
using test::model_of;

// ---- GapArray ------------------------------------------------------------------------------------------

// Each element knows its storage position, as list items do; moves are counted.
struct Placed {
  int value = -1;
  // Index in the storage, gap included, not the logical index. GapArray's logical() turns it back
  // into the place a reader sees.
  std::size_t position = 0;
};
// Shared by the GapArray tests because the hook below is static. A test must reset it or take a
// snapshot before it counts.
int moves = 0;
struct PlacedSlots {
  // Tells an element its new storage index when the array relocates it. An unreported relocation
  // would leave a stale position, which expect_same catches through logical().
  static void moved(Placed& p, std::size_t position) {
    p.position = position;
    ++moves;
  }
};
using Placements = GapArray<Placed, PlacedSlots>;

// Every element where the mirror has it, knowing its own storage position.
void expect_same(const Placements& a, const std::vector<int>& mirror, const char* when) {
  // An ASSERT in this void helper ends only the helper, so the caller has to look at
  // HasFatalFailure() to stop its own loop.
  ASSERT_EQ(a.size(), mirror.size()) << when;
  std::size_t i = 0;
  for (const Placed& p : a) {
    ASSERT_EQ(p.value, mirror[i]) << when << " at " << i;
    ASSERT_EQ(a.logical(p.position), i) << when << " at " << i;
    ++i;
  }
}

// Applies the same seeded operations to the array and to a plain vector, comparing the two after
// every step, so a failure repeats with the same step number.
TEST(GapArray, FollowsASeededRandomSequenceAndReadingMovesNothing) {
  Placements a;
  std::vector<int> mirror;
  std::mt19937 rng(4242);
  // Both bounds are inclusive. pick(5) therefore chooses among six cases, and pick(n) can return
  // n, which is a valid place to insert but not an element; removal uses pick(n - 1) and needs n >
  // 0.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  auto put = [&](std::size_t at, int v) {
    a.insert(at, Placed{v, 0});
    a[at].position = a.physical(at);  // the element learns its place, as an attached item does
    mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(at), v);
  };
  for (int step = 0; step < 3000; ++step) {
    const std::size_t n = mirror.size();
    switch (pick(5)) {
      case 0: case 1: put(pick(n), step); break;
      // From 8 elements on, the place is one of 0 to 3; with fewer it is 0. Repeated inserts near
      // one end keep the gap there.
      case 2: put(n / 2 > 3 ? pick(3) : 0, step); break;  // runs at the front
      case 3:
        if (n) {
          // The length is cut at the end of the array: with n = 5 and at = 4, a drawn length of 3
          // becomes 1. The bounds passed to remove are half-open.
          const std::size_t at = pick(n - 1), len = std::min<std::size_t>(1 + pick(3), n - at);
          a.remove(at, at + len);
          mirror.erase(mirror.begin() + static_cast<std::ptrdiff_t>(at),
                       mirror.begin() + static_cast<std::ptrdiff_t>(at + len));
        }
        break;
      case 4: {
        const std::size_t at = pick(n), m = pick(4);
        a.insert_default(at, m);
        // The new slots hold default elements, so each gets its value and its storage index here,
        // once the whole block is in place. m may be 0, and then nothing is added.
        for (std::size_t k = 0; k < m; ++k) a[at + k] = Placed{-step, a.physical(at + k)};
        mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(at), m, -step);
        break;
      }
      case 5:
        if (n) {
          a.pop_back();
          mirror.pop_back();
        }
        break;
    }
    const int before = moves;
    // The const reference selects the const overloads, so a read that shifted the gap would show
    // up in the counter. The vector copy and the copied array are held to the same rule.
    const Placements& read = a;
    expect_same(read, mirror, "after a step");
    std::vector<Placed> copy = read.to_vector();
    Placements copied(read);
    ASSERT_EQ(moves, before) << "reading moved elements";
    ASSERT_EQ(copy.size(), mirror.size());
    ASSERT_EQ(copied.size(), mirror.size());
    // Adds the step number to a failure raised inside the helper, and stops before later steps
    // pile up errors that follow from it.
    if (::testing::Test::HasFatalFailure()) FAIL() << "at step " << step;
  }
}

TEST(GapArray, InsertsAtOnePlaceMoveOnlyWhatTheGrowthMoves) {
  Placements a;
  for (int i = 0; i < 1000; ++i) a.push_back(Placed{i, 0});
  // Drops whatever the appends counted, so that the bound covers the front inserts alone. A plain
  // array would shift 1000 elements at the first of them and 10999 at the last, about 60 million
  // in all.
  moves = 0;
  for (int i = 0; i < 10000; ++i) a.insert(0, Placed{-i, 0});
  // Each growth moves what lies after the gap once; between growths a front insert moves at most one.
  EXPECT_LT(moves, 60000);
  EXPECT_EQ(a.front().value, -9999);
  EXPECT_EQ(a.back().value, 999);
}

// ---- IndexRanges ---------------------------------------------------------------------------------------

TEST(IndexRanges, AgreesWithASetUnderEveryOperation) {
  // The ranges are checked against a set of single indexes, where each operation is easy to write
  // down without merging or splitting.
  IndexRanges r;
  std::set<int> mirror;
  std::mt19937 rng(99);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
  for (int step = 0; step < 4000; ++step) {
    // Ranges are half-open, and hi equals lo when pick(8) gives 0, so empty ranges are tried as
    // well.
    const int lo = pick(60), hi = lo + pick(8);
    switch (pick(3)) {
      case 0: {
        std::vector<IndexRanges::Range> added;
        // The callback hears only the parts that were not yet in. With [5, 7) held, adding [3, 9)
        // reports 3 to 5 and 7 to 9, four indexes in total; the test compares that total.
        r.add(lo, hi, [&](int a, int b) { added.push_back({a, b}); });
        int fresh = 0;
        for (int i = lo; i < hi; ++i) fresh += mirror.insert(i).second ? 1 : 0;
        int heard = 0;
        for (auto x : added) heard += x.hi - x.lo;
        ASSERT_EQ(heard, fresh);
        break;
      }
      case 1: {
        int heard = 0, gone = 0;
        r.remove(lo, hi, [&](int a, int b) { heard += b - a; });
        for (int i = lo; i < hi; ++i) gone += static_cast<int>(mirror.erase(i));
        ASSERT_EQ(heard, gone);
        break;
      }
      case 2: {
        const int m = pick(3);
        // Indexes from lo on move up by m, and the new ones are not in the set. A range across lo
        // splits: [2, 6) with a gap of 2 at 4 becomes [2, 4) and [6, 8).
        r.insert_gap(lo, m);
        std::set<int> shifted;
        for (int i : mirror) shifted.insert(i >= lo ? i + m : i);
        mirror.swap(shifted);
        break;
      }
      case 3: {
        // Unlike remove, erase also closes the hole: erasing [4, 6) from [2, 8) leaves [2, 6),
        // because 6 and 7 move down to 4 and 5.
        r.erase(lo, hi);
        std::set<int> shifted;
        for (int i : mirror)
          if (i < lo) shifted.insert(i);
          else if (i >= hi) shifted.insert(i - (hi - lo));
        mirror.swap(shifted);
        break;
      }
    }
    ASSERT_EQ(r.count(), static_cast<int>(mirror.size())) << "at step " << step;
    // Strictly less, so neighbours must be merged: [1, 3) and [3, 5) have to be stored as [1, 5).
    for (std::size_t k = 1; k < r.ranges().size(); ++k)
      ASSERT_LT(r.ranges()[k - 1].hi, r.ranges()[k].lo) << "ranges touch at step " << step;
    for (int i = -1; i < 90; ++i) {
      ASSERT_EQ(r.contains(i), mirror.count(i) == 1) << i << " at step " << step;
      auto next = mirror.lower_bound(i);
      // The answer is -1 when nothing follows. The probe at -1 is raised to 0 for this call, which
      // changes nothing as the mirror holds no negative index.
      ASSERT_EQ(r.next_at_or_after(std::max(i, 0)), next == mirror.end() ? -1 : std::max(*next, 0));
    }
    const int a = pick(80), b = a + pick(20);
    int in = 0;
    for (int i : mirror) in += i >= a && i < b ? 1 : 0;
    ASSERT_EQ(r.count_in(a, b), in);
  }
}

// ---- Light rows ----------------------------------------------------------------------------------------

// A UI that logs item and range notes.
struct RangeUI : PlaceholderListBoxUI {
  void notify_item_selected(ListItem& item) override {
    log.push_back("item " + std::to_string(item.index()) + (item.selected() ? " on" : " off"));
  }
  // Both bounds are inclusive here, unlike those of IndexRanges: "range 0 3" stands for four rows.
  void notify_range_selected(int lower, int upper, bool b) override {
    log.push_back("range " + std::to_string(lower) + " " + std::to_string(upper) + (b ? " on" : " off"));
  }
  std::vector<std::string> log;
};

std::vector<Any> values(int n) {
  std::vector<Any> out;
  for (int i = 0; i < n; ++i) out.emplace_back(String("v" + std::to_string(i)));
  return out;
}

// Asks row_made() instead of get(), since get() would make the very rows being counted.
int made_rows(const ListBox& box) {
  int n = 0;
  for (int i = 0; i < box.for_loop_count(); ++i) n += box.row_made(i) ? 1 : 0;
  return n;
}

class LightRowsTest : public ::testing::Test {
protected:
  test::GuiHarness harness;
};

TEST_F(LightRowsTest, RowsAreMadeWhenNeededAndThenBehaveAsEagerOnes) {
  auto model = model_of(values(1000));
  model->set(7, "-");
  auto box = make<ListBox>(kw("data-model", model));
  box->list_item_selected_background = String("navy");
  EXPECT_EQ(made_rows(*box), 1);  // only the separator
  EXPECT_NE(dynamic_cast<ListSeparator*>(box->get(7)), nullptr);

  box->add_selected_index(3);  // an item note needs the item
  // Selecting 999 rows must not create their items: the selection is kept apart from them, so at
  // most the separator and row 3 exist afterwards.
  box->select_all_items();
  EXPECT_EQ(box->selected_item_count(), 999);  // not the separator
  EXPECT_EQ(box->selected_count(), 999);
  EXPECT_LE(made_rows(*box), 2);

  ListItem* late = box->get(500);  // made selected: it shows the highlight at once
  EXPECT_TRUE(late->selected());
  EXPECT_EQ(late->get_text(), String("v500"));
  EXPECT_EQ(late->value().as_string(), String("v500"));
  EXPECT_EQ(late->get_option(opt::background).as_string(), String("navy"));
  late->set_option(opt::enabled, false);  // deselected through the notifying setter, as an eager item
  EXPECT_FALSE(box->row_selected(500));
  EXPECT_EQ(box->selected_count(), 998);

  // Removals and insertions around a made row keep its index and its flag without renumbering.
  model->remove(0, 10);
  model->insert("new", 0);
  // Ten rows went from the front and one came in: 500 - 10 + 1 = 491. The separator at 7 was among
  // those removed.
  EXPECT_EQ(late->index(), 491);
  EXPECT_EQ(box->get(491), late);
  EXPECT_FALSE(late->selected());
  EXPECT_TRUE(box->row_selected(492));
  EXPECT_FALSE(box->row_selected(0));
  EXPECT_EQ(box->selected_count(), box->selected_item_count());

  // The reference keeps the item alive after the model drops its row, so its state can still be
  // read.
  Ref<ListItem> kept(late);
  model->remove(491);  // a dropped item keeps the flag it had
  EXPECT_EQ(kept->list_model_control(), nullptr);
  EXPECT_FALSE(kept->selected());
  Ref<ListItem> on(box->get(100));
  model->remove(100);
  EXPECT_TRUE(on->selected());
  EXPECT_EQ(box->selected_count(), box->selected_item_count());
}

TEST_F(LightRowsTest, UserCreationProcIsCalledForEveryRowInOrder) {
  std::vector<String> seen;
  auto proc = make<Procedure>(std::vector<Type>{Type::any_type()}, Type::of_class<ListItem>(), [&](std::vector<Any>& a) {
    seen.push_back(a[0].as_string());
    return Any(make<ListValueItem>(a[0]));
  });
  auto box = make<ListBox>(kw("list-item-creation-proc", proc), "a", "b");
  // Goes in at row 1 but is the third call: the procedure runs as values arrive, not in row order.
  box->data_model()->insert("c", 1);
  EXPECT_EQ(seen, (std::vector<String>{"a", "b", "c"}));
  EXPECT_EQ(made_rows(*box), 3);
}

TEST_F(LightRowsTest, BulkChangesReachTheUIAsRangesAndSingleOnesAsItems) {
  auto ui = make<RangeUI>();
  auto model = model_of(values(10));
  model->set(4, "-");
  auto box = make<ListBox>(kw("data-model", model), kw("ui-object", ui));
  box->select_all_items();
  box->remove_selected_index(8);
  ui->list_box()->get(2)->set_option(opt::enabled, false);  // refuses selection from now on
  box->deselect_all_items();
  box->test_run("SelectRange", {Any("#1"), Any("#5")});
  // The separator at 4 splits the first selection. Rows 8 and 2 then go off singly, so deselecting
  // meets 0-1, 3, 5-7 and 9. The final range from 1 to 5 skips disabled row 2 and the separator.
  EXPECT_EQ(ui->log, (std::vector<std::string>{"range 0 3 on", "range 5 9 on", "item 8 off", "item 2 off",
                                               "range 0 1 off", "range 3 3 off", "range 5 7 off", "range 9 9 off",
                                               "range 1 1 on", "range 3 3 on", "range 5 5 on"}));
  EXPECT_EQ(box->value().to_display_string(), String("{v1, v3, v5}"));

  // A UI that does not override the range note hears the items one by one.
  struct ItemsOnly : ListBoxUI {
    void setup_item(int) override {}
    void teardown_item(int) override {}
    void rebuild_list() override {}
    void notify_item_selected(ListItem& item) override { indexes.push_back(item.index()); }
    std::vector<int> indexes;
  };
  auto items_ui = make<ItemsOnly>();
  auto other = make<ListBox>(kw("ui-object", items_ui), "a", "-", "c");
  other->select_all_items();
  EXPECT_EQ(items_ui->indexes, (std::vector<int>{0, 2}));
}

TEST_F(LightRowsTest, SingleSelectionPolicyStillFailsAtTheSecondRow) {
  auto box = make<ListBox>(kw("data-model", model_of(values(100))), kw("selection-policy", "single"));
  EXPECT_EQ(message_of([&] { box->select_all_items(); }),
            String("Selection on ListBox violates ListBox.selection-policy."));
  // The error does not undo the work done before it: row 0 was selected first and stays so.
  EXPECT_EQ(box->selected_item_count(), 1);
  EXPECT_TRUE(box->row_selected(0));
  box->deselect_all_items();
  EXPECT_EQ(box->selected_count(), 0);
}

// ---- The model getter and the value --------------------------------------------------------------------

struct Fixed : ReadOnlyListModel {
  // Each value is its own index, so row 1 has to show "1" once this model is attached.
  Any get(int i) const override { return i; }
  int size() const override { return 2; }
  Ref<SequenceIterator<Any>> to_iterator() const override { return nullptr; }
  int find(const Any&, const EqualityProc&, SearchDirection, std::optional<int>) const override { return -1; }
};

TEST_F(LightRowsTest, ModelIsTypedAsAskedAndNeverNull) {
  auto box = make<ListBox>("b", "a");
  box->data_model<DefaultListModel>()->sort();
  EXPECT_EQ(box->get(0)->get_text(), String("a"));
  ListModel* before = box->data_model();
  try {
    box->set_data_model(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const IllegalArgumentException& e) {
    EXPECT_EQ(e.message(), String("The data model of a list control cannot be null."));
  }
  // The null is refused before anything is replaced, so the old model is still in place.
  EXPECT_EQ(box->data_model(), before);
  box->set_data_model(make<Fixed>());
  // The typed getter fails by exception when the model is of another class; the box itself goes on
  // working with that model, as the next line shows.
  EXPECT_THROW(box->data_model<DefaultListModel>(), CastException);
  EXPECT_EQ(box->get(1)->get_text(), String("1"));
}

TEST_F(LightRowsTest, ValueIsReadThroughTheOneHelper) {
  auto box = make<ListBox>("a", "b", "c");
  box->add_selected_index(2);
  box->add_selected_index(0);
  EXPECT_EQ(values_of(box->value()).size(), 2u);
  // The values come in row order, not in the order of selection: row 2 was selected first, yet "c"
  // is second.
  EXPECT_EQ(values_of(box->value())[1].as_string(), String("c"));
  EXPECT_THROW(values_of(Any(3)), CastException);
}

}  // namespace
}  // namespace orvo
