/*
 * Checks how a RecordSetDisplay turns a source record set into the sorted and filtered view it
 * shows. Changes to the source pass through the view, which reports them as events in display
 * indexes, and the display moves its current record to match. The tests edit the source or the
 * display's settings and then compare the view, the events heard, the current index and the state
 * of the move commands. Events about the current record are queued, so tests look at the pending
 * ones or run the harness until idle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/control-base/RecordSetDisplay.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using Ints = std::vector<int>;

// A display with no look and feel of its own.
class Display : public RecordSetDisplay {
public:
  std::vector<std::pair<std::string, int>> heard;
  int follow_notes = 0;
  // Records the event before handing it on; the base call must stay, since this override stands in
  // front of the display's own handling.
  void note_record_set_event(RecordSetEvent& e) override {
    heard.push_back({e.class_name().to_utf8(), e.index()});
    RecordSetDisplay::note_record_set_event(e);
  }
  void note_current_record_changed(bool follow, bool queue) override {
    // Counts only the notifications that ask the display to follow the current record.
    if (follow) ++follow_notes;
    RecordSetDisplay::note_current_record_changed(follow, queue);
  }
};

Ref<MemoryRecordSet> people(std::vector<std::pair<int, int>> rows) {
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()),
                                   make<RecordField>("age", make<StandardIntDomain>()));
  for (auto [id, age] : rows) set->append({id, age});
  return set;
}

Ints ids(const RecordSet& s) {
  Ints out;
  for (auto& r : s) out.push_back(r.get("id").as_int());
  return out;
}

Ref<RecordSort> by_age(bool ascending = true) { return make<FieldRecordSort>(std::vector<FieldOrder>{{"age", ascending}}); }
Ref<RecordFilter> even_age() {
  // Builds the filter from a predicate on age, so a record can enter or leave the view when its
  // age is edited.
  return make<RecordFilter>(std::function<bool(const Record&)>([](const Record& r) { return r.get("age").as_int() % 2 == 0; }));
}

struct RecordSetDisplayTest : ::testing::Test {
  test::Harness h;
};

TEST_F(RecordSetDisplayTest, SortAndFilterShapeTheDisplayedRecords) {
  auto set = people({{1, 30}, {2, 20}, {3, 30}, {4, 11}, {5, 20}});
  auto d = make<Display>(kw("record-source", set), kw("sort", by_age()));
  EXPECT_EQ(ids(d->records()), (Ints{4, 2, 5, 1, 3}));  // equal ages keep the source's order
  d->set_filter(even_age());
  // Only record 4, aged 11, is odd and drops out; the sort set earlier still applies.
  EXPECT_EQ(ids(d->records()), (Ints{2, 5, 1, 3}));
  d->set_sort(by_age(false));
  // Descending is not the ascending order reversed: records 1 and 3, both aged 30, keep their
  // source order, and so do 2 and 5.
  EXPECT_EQ(ids(d->records()), (Ints{1, 3, 2, 5}));
  d->set_sort(nullptr);
  d->set_filter(nullptr);
  EXPECT_EQ(ids(d->records()), (Ints{1, 2, 3, 4, 5}));
  // One event for each of the four setter calls above; building the display added none.
  EXPECT_EQ(d->heard.size(), 4u);
  for (auto& [cls, index] : d->heard) EXPECT_EQ(cls, "RecordSetChanged");
  // A field name converts to its ascending sort.
  auto by_name = make<Display>(kw("record-source", set), kw("sort", "age"));
  EXPECT_EQ(ids(by_name->records()), (Ints{4, 2, 5, 1, 3}));
  EXPECT_THROW(make<Display>(kw("sort", 3)), CastException);
}

// Random changes of the source: after each, the view equals a view built afresh, and its events replayed on
// the previous view give the new one.
TEST_F(RecordSetDisplayTest, TheViewFollowsEveryChangeInDisplayIndexes) {
  struct Mode { const char* name; bool sort, filter; };
  for (Mode mode : {Mode{"plain", false, false}, Mode{"sorted", true, false}, Mode{"filtered", false, true},
                    Mode{"both", true, true}}) {
    SCOPED_TRACE(mode.name);
    // A fixed seed makes a failing step repeatable.
    std::mt19937 rng(7);
    auto set = people({});
    for (int i = 0; i < 40; ++i) set->append({i, int(rng() % 10)});
    auto d = make<Display>(kw("record-source", set));
    if (mode.sort) d->set_sort(by_age());
    if (mode.filter) d->set_filter(even_age());
    // The shadow copy is filled after the sort and filter are set, then changed only by the events
    // below, so a missing event or a wrong index makes it differ from the view.
    std::vector<Record*> shadow;
    for (auto& r : d->records()) shadow.push_back(&r);
    d->records().on<RecordSetEvent>([&](RecordSetEvent& e) {
      // A negative index is raised to 0 so that forming the iterator stays valid; the last branch,
      // which rebuilds the copy, does not use the position.
      auto at = shadow.begin() + std::max(e.index(), 0);
      // The index is where the record stands after an insertion, but where it stood before a
      // removal, so replaying the events in order keeps the copy aligned.
      if (dynamic_cast<RecordAdded*>(&e)) shadow.insert(at, e.record());
      else if (dynamic_cast<RecordRemoved*>(&e)) { EXPECT_EQ(*at, e.record()); shadow.erase(at); }
      else if (dynamic_cast<RecordModified*>(&e)) EXPECT_EQ(*at, e.record());
      else { shadow.clear(); for (auto& r : d->records()) shadow.push_back(&r); }
    });
    int next_id = 100;
    for (int step = 0; step < 300; ++step) {
      int n = static_cast<int>(set->size());
      switch (rng() % 4) {
        // Inserting at n appends, so positions run from 0 to n; an empty set gives 0.
        case 0: set->insert(n ? rng() % (n + 1) : 0, {next_id++, int(rng() % 10)}); break;
        case 1: if (n) set->get(rng() % n).delete_(); break;
        // Takes two of the four random values, so about half the steps edit an age, which under a
        // sort or filter may move, add or drop the record.
        default: if (n) set->get(rng() % n).set("age", int(rng() % 10)); break;
      }
      // The expected view is worked out from the source alone: filter first, then sort, with none
      // of the display's stored state.
      std::vector<Ref<Record>> fresh;
      for (auto& r : *set)
        if (!mode.filter || r.get("age").as_int() % 2 == 0) fresh.push_back(Ref<Record>(&r));
      if (mode.sort) by_age()->sort_sequence(fresh, set.get());
      ASSERT_EQ(d->records().size(), fresh.size());
      for (std::size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(&d->records()[i], fresh[i].get()) << "step " << step;
        ASSERT_EQ(shadow[i], fresh[i].get()) << "step " << step;
        // The reverse lookup must agree too, since positions shift as records come and go.
        ASSERT_EQ(d->records().index_of(*fresh[i]), int(i));
      }
    }
  }
}

TEST_F(RecordSetDisplayTest, TheCurrentRecordFollowsItsRecord) {
  auto set = people({{1, 1}, {2, 2}, {3, 3}});
  auto d = make<Display>(kw("record-source", set));
  // An index of -1 means there is no current record, even though the set has records.
  EXPECT_EQ(d->current_index(), -1);
  EXPECT_TRUE(d->request_current_record_change(1));
  EXPECT_EQ(d->current_record(), &set->get(1));
  EXPECT_EQ(test::pending_classes(d.get()), (std::vector<std::string>{"CurrentRecordChanged"}));
  h.run_until_idle();

  set->insert(0, {0, 0});  // the same record, one further down: no new current record
  EXPECT_EQ(d->current_index(), 2);
  EXPECT_EQ(h.pending(), 0u);
  d->set_sort(by_age(false));
  // The ages now run 3, 2, 1, 0, so the record with id 2 moves from index 2 to index 1.
  EXPECT_EQ(d->current_index(), 1);
  EXPECT_EQ(d->current_record()->get("id").as_int(), 2);
  d->current_record()->delete_();
  // Deleting the current record does not pass the role to a neighbour; the index returns to -1 and
  // a change event is queued.
  EXPECT_EQ(d->current_index(), -1);
  EXPECT_EQ(d->current_record(), nullptr);
  EXPECT_EQ(test::pending_classes(d.get()), (std::vector<std::string>{"CurrentRecordChanged"}));
  EXPECT_EQ(d->follow_notes, 2);

  // Three records remain, at indexes 0 to 2, so 3 is just past the end, while -2 lies below the -1
  // that stands for none. A request refuses such an index by returning false; set_current_index
  // throws instead.
  EXPECT_FALSE(d->request_current_record_change(3));
  EXPECT_FALSE(d->request_current_record_change(-2));
  EXPECT_EQ(d->current_index(), -1);
  EXPECT_THROW(d->set_current_index(7), IndexError);
}

TEST_F(RecordSetDisplayTest, MoveCommands) {
  auto set = people({{1, 1}, {2, 2}, {3, 3}});
  auto d = make<Display>(kw("record-source", set));
  Command* first = d->get_display_command("move-first");
  Command* prev = d->get_display_command("move-previous");
  Command* next = d->get_display_command("move-next");
  Command* last = d->get_display_command("move-last");
  ASSERT_TRUE(first && prev && next && last);
  EXPECT_EQ(d->get_display_command("move-sideways"), nullptr);
  // Asking again returns the same command object, so the pointers taken above stay good for the
  // steps below.
  EXPECT_EQ(d->get_display_command("move-next"), next);

  struct Step { Command* cmd; int expected; bool first_on, prev_on, next_on, last_on; };
  // Each row runs one command and lists the index and enabled states expected afterwards. The rows
  // depend on their order, as each starts where the last one ended: from no current record, next
  // lands on 0, then 1, and last jumps to 2.
  const Step steps[] = {
      {next, 0, false, false, true, true},
      {next, 1, true, true, true, true},
      {last, 2, true, true, false, false},
      {next, 2, true, true, false, false},  // disabled: nothing moves
      {prev, 1, true, true, true, true},
      {first, 0, false, false, true, true},
  };
  for (auto& s : steps) {
    s.cmd->do_command();
    EXPECT_EQ(d->current_index(), s.expected);
    EXPECT_EQ(first->enabled(), s.first_on);
    EXPECT_EQ(prev->enabled(), s.prev_on);
    EXPECT_EQ(next->enabled(), s.next_on);
    EXPECT_EQ(last->enabled(), s.last_on);
  }
  set->clear();
  // An empty view leaves nowhere to move.
  EXPECT_FALSE(first->enabled() || next->enabled());

  // Holds a reference of its own so that the command survives the release of the display in the
  // next line.
  Ref<Command> kept(next);
  d = nullptr;  // a command that outlives its display does nothing
  EXPECT_FALSE(kept->enabled());
  kept->execute();
}

TEST_F(RecordSetDisplayTest, BatchingTheViewGivesOneEvent) {
  auto set = people({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  auto d = make<Display>(kw("record-source", set), kw("sort", by_age(false)));
  d->records().set_batch_events(true);
  set->get(0).delete_();
  // Index 1 is read after the first deletion: records 2, 3 and 4 remain, so this deletes record 3.
  set->get(1).delete_();
  EXPECT_EQ(ids(d->records()), (Ints{4, 2}));  // gone from the view at once
  EXPECT_TRUE(d->heard.empty());
  // Ending the batch sends a single whole-set event in place of the two removals.
  d->records().set_batch_events(false);
  ASSERT_EQ(d->heard.size(), 1u);
  EXPECT_EQ(d->heard[0].first, "RecordSetChanged");
}

TEST_F(RecordSetDisplayTest, KeySpecs) {
  auto set = people({{1, 10}});
  Record& r = set->get(0);
  auto d = make<Display>(kw("record-source", set));
  EXPECT_FALSE(d->has_key());
  EXPECT_TRUE(d->key_of(r).is_null());
  d->set_key_spec("id");
  EXPECT_TRUE(d->key_of(r).equals(1));
  d->set_key_spec(RecordSetDisplay::standard_key_spec());
  // Under the standard key spec the key is the record object itself.
  EXPECT_EQ(d->key_of(r).object(), &r);
  auto proc = make<Procedure>(std::vector<Type>{Type::of_class<Record>()}, Type::any_type(),
                              [](std::vector<Any>& a) { return Any(a[0].as<Record>()->get("age").as_int() * 2); });
  d->set_key_spec(proc);
  // The procedure doubles the age, so 10 gives the key 20.
  EXPECT_TRUE(d->key_of(r).equals(20));
  EXPECT_THROW(d->set_key_spec(3), IllegalArgumentException);
  EXPECT_TRUE(d->key_spec().equals(proc));
}

TEST_F(RecordSetDisplayTest, ASortOverAFieldThatGoesLeavesTheSourceOrder) {
  auto set = people({{1, 3}, {2, 1}, {3, 2}});
  auto d = make<Display>(kw("record-source", set), kw("sort", "age"));
  EXPECT_EQ(ids(d->records()), (Ints{2, 3, 1}));
  // Takes away the field the sort reads, so the view returns to source order and the last event
  // heard reports the change of fields, not of records.
  set->remove_field("age");
  EXPECT_EQ(ids(d->records()), (Ints{1, 2, 3}));
  EXPECT_EQ(d->heard.back().first, "RecordFieldsChanged");
}

}  // namespace
}  // namespace orvo
