/*
 * Checks which records, columns and regions a RecordGrid keeps selected, and how many
 * SelectionChanged events it queues, while its record set, columns and options change. Apart from
 * the test of region arithmetic, the tests share a fixture: an in-memory set of six records, a
 * grid over it and a harness that turns the event loop. The larger tests are tables of cases,
 * which bring the grid to a known selection, act on it and compare the result with the expected
 * indexes or text. Counting events also empties the queue, so whatever the preparation queued has
 * to be drained before the action, or it would be counted as the action's own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using Ints = std::vector<int>;
using A = RecordGrid::Additive;

// Both id and v differ from record to record (record 3 holds 3, 30, 0), so either can serve as a
// key that finds one record again. The w field is the same everywhere and can be removed without
// touching a key.
Ref<MemoryRecordSet> id_set(int n) {
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()),
                                   make<RecordField>("v", make<StandardIntDomain>()),
                                   make<RecordField>("w", make<StandardIntDomain>()));
  for (int i = 0; i < n; ++i) set->append({i, i * 10, 0});
  return set;
}

// The indexes come out ascending whatever the order of selecting: adding record 0 to 2, 3, 4 gives
// 0, 2, 3, 4.
Ints selected(RecordGrid& g) {
  auto r = g.selection()->records();
  return Ints(r.begin(), r.end());
}

// What is selected, as text: records, columns (by field), regions.
std::string describe(RecordGrid& g) {
  // Each record and column is followed by a comma, the last one too, so records 1 and 2 alone read
  // "r:1,2, c: g:". Columns selected one by one stay in the order of selecting (v, then id gives
  // "c:v,id,"), and a region reads as first row, first column, row count, column count.
  std::string out = "r:";
  for (int i : g.selection()->records()) out += std::to_string(i) + ",";
  out += " c:";
  for (auto& c : g.selection()->columns()) out += c->field_name().to_utf8() + ",";
  out += " g:";
  for (auto& r : g.selection()->regions())
    out += "(" + std::to_string(r->first_row) + "," + std::to_string(r->first_column) + "," +
           std::to_string(r->row_count) + "," + std::to_string(r->column_count) + ")";
  return out;
}

// googletest builds a new fixture for each TEST_F, so no selection or queued event passes from one
// test to the next.
struct GridTest : ::testing::Test {
  // Members are initialized in the order they are declared: the harness is there before the grid,
  // and the set before the grid that takes it as its source.
  test::Harness h;
  Ref<MemoryRecordSet> set = id_set(6);
  Ref<RecordGrid> grid = make<RecordGrid>(kw("record-source", set));
  // Delivers whatever building the grid queued, so that the first call of changes() counts the
  // test's own events.
  void SetUp() override { h.run_until_idle(); }
  // SelectionChanged events queued on the grid since the last call (then delivered).
  int changes() {
    int n = 0;
    // The pending events must be counted before the loop runs, as running it empties the queue.
    // Events that the delivery itself causes are therefore not in the count.
    for (auto& c : test::pending_classes(grid.get())) n += c == "SelectionChanged";
    h.run_until_idle();
    return n;
  }
  // Adds the rows one at a time to what is selected, so rows with gaps between them can be
  // prepared, and throws the resulting events away.
  void select(const Ints& rows) {
    for (int r : rows) grid->select_record(r, A::yes);
    changes();
  }
};

TEST(RecordGridRegionTest, ExtentsCornersAndOverflow) {
  // The corners may come in any order. Rows 4 and 2 give first row 2 and count 4 - 2 + 1 = 3,
  // columns 1 and 3 give first column 1 and count 3, and the first corner (4, 1) stays as the
  // anchor.
  auto r = RecordGridRegion::from_corners(4, 1, 2, 3);
  EXPECT_EQ((Ints{r->first_row, r->first_column, r->row_count, r->column_count, r->row_anchor, r->column_anchor}),
            (Ints{2, 1, 3, 3, 4, 1}));
  // Covers rows 2 to 3 and columns 1 to 2. An anchor outside is moved to the nearest edge rather
  // than refused: 9 becomes 3 and -1 becomes 1.
  auto q = make<RecordGridRegion>(2, 1, 2, 2, kw("row-anchor", 9), kw("column-anchor", -1));
  EXPECT_EQ(q->row_anchor, 3);
  EXPECT_EQ(q->column_anchor, 1);
  EXPECT_TRUE(r->contains_region(*r));
  EXPECT_TRUE(r->contains_region(*q));
  EXPECT_FALSE(q->contains_region(*r));
  EXPECT_TRUE(q->contains_cell(3, 2));
  // Row 4 is first row plus row count, 2 + 2, which is one past the last row.
  EXPECT_FALSE(q->contains_cell(4, 2));
  EXPECT_TRUE(make<RecordGridRegion>(2, 1, 3, 3, kw("row-anchor", 3))->equal(*r));  // anchors not compared

  const char* invalid = "Invalid RecordGridRegion specification.";
  struct Case {
    const char* what;
    std::function<void()> make_it;
  };
  // The constructions are wrapped in functions so that they raise inside raised_message and not
  // while the table is built. The limit is on the last index: 2 + INT_MAX - 1 is past INT_MAX.
  // Corners 0 and INT_MAX are valid indexes, but the count between them, INT_MAX + 1, does not fit
  // an int.
  const Case refused[] = {
      {"negative row", [] { make<RecordGridRegion>(-1, 0, 1, 1); }},
      {"negative column", [] { make<RecordGridRegion>(0, -1, 1, 1); }},
      {"empty rows", [] { make<RecordGridRegion>(0, 0, 0, 1); }},
      {"negative count", [] { make<RecordGridRegion>(0, 0, 1, -3); }},
      {"rows past INT_MAX", [] { make<RecordGridRegion>(2, 0, INT_MAX, 1); }},
      {"columns past INT_MAX", [] { make<RecordGridRegion>(0, 5, 1, INT_MAX); }},
      {"negative corner", [] { RecordGridRegion::from_corners(0, 0, -1, 0); }},
      {"corner count INT_MAX + 1", [] { RecordGridRegion::from_corners(0, 0, INT_MAX, 0); }},
  };
  for (auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(test::raised_message(c.make_it), invalid);
  }
  // The largest extent that is accepted: rows 1 to INT_MAX are exactly INT_MAX rows. First row
  // plus row count would overflow here, so bounds arithmetic on a region must not form that sum in
  // an int.
  auto widest = RecordGridRegion::from_corners(INT_MAX, 0, 1, 0);
  EXPECT_EQ(widest->row_count, INT_MAX);
  EXPECT_EQ(widest->row_anchor, INT_MAX);
}

// How the selected records follow the events of the displayed records, for each kind of key.
TEST_F(GridTest, RecordSetEventsAgainstTheSelection) {
  struct Case {
    const char* what;
    // An empty key leaves only the indexes to go by. They can be shifted for a single insertion or
    // removal, but not carried over a reload.
    Any key;
    Ints before;
    std::function<void(MemoryRecordSet&, RecordGrid&)> act;
    Ints after;
    // Zero where the selected indexes come out the same, even if the records were reloaded or
    // reordered in between.
    int events;
  };
  auto std_key = RecordSetDisplay::standard_key_spec();
  // The displayed ids become 5, 4, 3, 2, 1, 0. Keyed by id, the selected records 1, 3 and 4 are
  // found at indexes 4, 2 and 1; under the standard key the indexes stay and so point at other
  // records.
  auto by_id_descending = [](MemoryRecordSet&, RecordGrid& g) { g.set_sort(make<FieldRecordSort>(std::vector<FieldOrder>{{"id", false}})); };
  // An insertion at a selected index pushes that record down and leaves the new one unselected:
  // inserting at 3 turns 1, 3, 4 into 1, 4, 5. Removing record 3 of the selected 3 and 4 moves 4
  // up to 3. The filter keeps ids 0 to 3, so under the standard key index 4 is past the end and
  // goes, while 1 and 3 stay.
  const Case cases[] = {
      {"added above", Any(), {1, 3, 4}, [](auto& s, auto&) { s.insert(0, {9}); }, {2, 4, 5}, 1},
      {"added at a selected record", Any(), {1, 3, 4}, [](auto& s, auto&) { s.insert(3, {9}); }, {1, 4, 5}, 1},
      {"added below", Any(), {1, 3, 4}, [](auto& s, auto&) { s.append({9}); }, {1, 3, 4}, 0},
      {"removed above", Any(), {1, 3, 4}, [](auto& s, auto&) { s.get(0).delete_(); }, {0, 2, 3}, 1},
      {"removed a selected one, the one below stays", Any(), {3, 4}, [](auto& s, auto&) { s.get(3).delete_(); }, {3}, 1},
      {"removed below", Any(), {1, 3, 4}, [](auto& s, auto&) { s.get(5).delete_(); }, {1, 3, 4}, 0},
      {"modified at", "v", {1, 3}, [](auto& s, auto&) { s.get(3).set("v", 77); }, {1, 3}, 0},
      {"modified above", Any(), {1, 3}, [](auto& s, auto&) { s.get(0).set("v", 77); }, {1, 3}, 0},
      {"reload without key", Any(), {1, 3}, [](auto& s, auto&) { s.reload(); }, {}, 1},
      {"fields changed without key", Any(), {1, 3}, [](auto& s, auto&) { s.remove_field("w"); }, {}, 1},
      {"new order, keyed by a field", "id", {1, 3, 4}, by_id_descending, {1, 2, 4}, 1},
      {"reload, keyed by a field", "id", {1, 3, 4}, [](auto& s, auto&) { s.reload(); }, {1, 3, 4}, 0},
      {"new order, standard key keeps indexes", std_key, {1, 3, 4}, by_id_descending, {1, 3, 4}, 0},
      {"filter, standard key drops indexes past the end", std_key, {1, 3, 4},
       [](auto&, RecordGrid& g) { g.set_filter(make<RecordFilter>(std::function<bool(const Record&)>([](const Record& r) { return r.get("id").as_int() < 4; }))); },
       {1, 3}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The actions change the set itself, so each case needs a new one, with a grid built over it.
    set = id_set(6);
    grid = make<RecordGrid>(kw("record-source", set), kw("key-spec", c.key));
    h.run_until_idle();
    select(c.before);
    c.act(*set, *grid);
    // Read before changes() turns the loop: the selection has to be right as soon as the action
    // returns, with only the announcement left to the queue.
    EXPECT_EQ(selected(*grid), c.after);
    EXPECT_EQ(changes(), c.events);
  }
  // The key stored for a modified selected record is read again.
  set = id_set(6);
  // Record 3 is first stored under the key 30, its v. Without a new reading after the change to
  // 77, a later search by key would look for a value the record no longer has.
  grid = make<RecordGrid>(kw("record-source", set), kw("key-spec", "v"));
  select({3});
  set->get(3).set("v", 77);
  // The cast is unchecked and holds only while the grid's selection is a
  // DefaultRecordGridSelection. The reference is also used after the key spec changes, so that
  // change must keep the same selection object.
  auto& sel = static_cast<DefaultRecordGridSelection&>(*grid->selection());
  EXPECT_EQ(sel.stored_key(3).as_int(), 77);
  // A new key spec gives every stored index its key under it.
  grid->set_key_spec("id");
  EXPECT_EQ(sel.stored_key(3).as_int(), 3);
}

TEST_F(GridTest, AnyEventDropsRegions) {
  grid->set_option("region-selection-enabled?", true);
  grid->select_region(make<RecordGridRegion>(0, 0, 2, 2));
  changes();
  // Record 5 lies outside the region's rows 0 and 1 and no index moves, yet the region is dropped.
  set->get(5).set("v", 1);
  EXPECT_EQ(grid->selection()->region_count(), 0);
  EXPECT_EQ(changes(), 1);
}

// The current record as the selection: only the current record counts as kept on a bulk change, and
// moving the current record selects it once the event loop has turned.
TEST_F(GridTest, SelectCurrentRecord) {
  grid->set_option("select-current-record?", true);
  grid->set_current_index(2);
  // Setting the current index does not select at once; the selection is still empty until the loop
  // turns.
  EXPECT_EQ(selected(*grid), Ints{});
  h.advance(0);
  EXPECT_EQ(selected(*grid), Ints{2});
  set->reload();  // no key: kept, as the only selected record is the current one
  EXPECT_EQ(selected(*grid), Ints{2});
  EXPECT_EQ(changes(), 0);
  // Replaces the selection by record 4 while the current index stays 2, so on the next reload the
  // selected record is no longer the current one.
  grid->select_record(4);
  changes();
  set->reload();  // cleared, then the rule selects the current record again, silently
  EXPECT_EQ(selected(*grid), Ints{2});
  // The single event is for the clearing.
  EXPECT_EQ(changes(), 1);
}

// Each operation under the options, with the message it raises, what is selected after it and how many
// SelectionChanged it queued. Every case starts from records 1 and 2 selected, columns id, v, w.
TEST_F(GridTest, SelectionOperations) {
  // Everything is on by default, so a case names just the option it turns off.
  struct Options {
    bool records = true, columns = true, regions = true, multiple = true;
  };
  struct Case {
    const char* what;
    Options options;
    std::function<void(RecordGrid&)> op;
    const char* raised;
    std::string after;
    int events;
  };
  // The return type is spelled out because a lambda would otherwise deduce a value and copy the
  // column, and the grid is to be given its own column object.
  auto col = [](RecordGrid& g, int i) -> RecordGridColumn& { return *g.columns()[static_cast<std::size_t>(i)]; };
  auto region = [](int r, int c, int nr, int nc) { return make<RecordGridRegion>(r, c, nr, nc); };
  // What raised_message answers for a call that raises nothing, so successful and refused cases
  // can share one comparison.
  const char* none = "(nothing raised)";
  const char* off = "Selection operation not currently enabled on this context.";
  const char* rows_out = "Attempted to select out of bound indices in RecordGrid.select-record-range.";
  const char* cols_out = "Attempted to select out of bound indices in RecordGrid.select-column-range.";
  const char* region_out = "Attempted to select out of bounds region in RecordGrid.";
  const std::string start = "r:1,2, c: g:";
  // A refused operation must leave the start selection and queue nothing. With multiple off, a
  // range is refused but an additive region replaces what was there. A column of another grid
  // raises when selected alone and is ignored as a range. The region of INT_MAX - 1 rows from row
  // 1 is itself valid and fails only against the grid's six records. Repeating a selection queues
  // nothing more, except that modifying the last region is announced even when it stays equal.
  const Case cases[] = {
      {"range, reversed", {}, [](auto& g) { g.select_record_range(5, 2); }, none, "r:2,3,4,5, c: g:", 1},
      {"the same range again", {}, [](auto& g) { g.select_record_range(2, 1); }, none, start, 0},
      {"additive, already selected", {}, [](auto& g) { g.select_record(2, A::yes); }, none, start, 0},
      {"additive", {}, [](auto& g) { g.select_record(4, A::yes); }, none, "r:1,2,4, c: g:", 1},
      {"range without multiple", {.multiple = false}, [](auto& g) { g.select_record_range(1, 3); }, rows_out, start, 0},
      {"past the end", {}, [](auto& g) { g.select_record(6); }, rows_out, start, 0},
      {"negative", {}, [](auto& g) { g.select_record(-1); }, rows_out, start, 0},
      {"records off", {.records = false}, [](auto& g) { g.select_record(0); }, off, start, 0},
      {"deselect", {}, [](auto& g) { g.deselect_record(1); }, none, "r:2, c: g:", 1},
      {"deselect unselected", {}, [](auto& g) { g.deselect_record(4); }, none, start, 0},
      {"column", {}, [&](auto& g) { g.select_column(col(g, 1)); }, none, "r: c:v, g:", 1},
      {"columns off", {.columns = false}, [&](auto& g) { g.select_column(col(g, 1)); }, off, start, 0},
      {"column range", {}, [&](auto& g) { g.select_column_range(col(g, 2), col(g, 0)); }, none, "r: c:id,v,w, g:", 1},
      {"column range without multiple", {.multiple = false},
       [&](auto& g) { g.select_column_range(col(g, 0), col(g, 1)); }, cols_out, start, 0},
      {"column of another grid, range", {}, [](auto& g) { auto c = make<RecordGridColumn>("x"); g.select_column_range(*c, *c); }, none, start, 0},
      {"column of another grid", {}, [](auto& g) { auto c = make<RecordGridColumn>("x"); g.select_column(*c); },
       "Attempted to select non-member column in RecordGrid.select-column.", start, 0},
      {"region", {}, [&](auto& g) { g.select_region(region(0, 0, 2, 3)); }, none, "r: c: g:(0,0,2,3)", 1},
      {"region sticking out", {}, [&](auto& g) { g.select_region(region(5, 0, 2, 1)); }, region_out, start, 0},
      {"region past INT_MAX", {}, [&](auto& g) { g.select_region(region(1, 0, INT_MAX - 1, 1)); }, region_out, start, 0},
      {"regions off", {.regions = false}, [&](auto& g) { g.select_region(region(0, 0, 1, 1)); }, off, start, 0},
      {"additive region inside a selected one", {},
       [&](auto& g) { g.select_region(region(0, 0, 3, 3), A::yes); g.select_region(region(1, 1, 1, 1), A::yes); },
       none, "r:1,2, c: g:(0,0,3,3)", 1},
      {"additive region equal to a selected one", {},
       [&](auto& g) { g.select_region(region(0, 0, 1, 1), A::yes); g.select_region(region(0, 0, 1, 1), A::yes); },
       none, "r:1,2, c: g:(0,0,1,1)", 1},
      {"additive without multiple replaces", {.multiple = false},
       [&](auto& g) { g.select_region(region(0, 0, 1, 1), A::yes); }, none, "r: c: g:(0,0,1,1)", 1},
      {"deselect region", {},
       [&](auto& g) { g.select_region(region(0, 0, 1, 1), A::yes); g.deselect_region(*region(0, 0, 1, 1)); }, none, start, 2},
      {"modify last region, even unchanged", {},
       [&](auto& g) { g.select_region(region(0, 0, 1, 1)); g.modify_last_selected_region(region(0, 0, 1, 1)); },
       none, "r: c: g:(0,0,1,1)", 2},
      {"modify last region out of bounds", {}, [&](auto& g) { g.modify_last_selected_region(region(0, 2, 1, 2)); },
       region_out, start, 0},
      {"select all", {}, [](auto& g) { g.select_all(); g.select_all(); }, none, "r:0,1,2,3,4,5, c:id,v,w, g:(0,0,6,3)", 1},
      {"select all, records only", {.columns = false, .regions = false}, [](auto& g) { g.select_all(); }, none,
       "r:0,1,2,3,4,5, c: g:", 1},
      {"select all without multiple", {.multiple = false}, [](auto& g) { g.select_all(); }, off, start, 0},
      {"select nothing", {}, [](auto& g) { g.select_nothing(); g.select_nothing(); }, none, "r: c: g:", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new grid but shares the set, so the operations in the table must not change
    // records.
    grid = make<RecordGrid>(kw("record-source", set));
    grid->select_record_range(1, 2);
    grid->set_option("record-selection-enabled?", c.options.records);
    grid->set_option("column-selection-enabled?", c.options.columns);
    grid->set_option("region-selection-enabled?", c.options.regions);
    grid->set_option("multiple-selection-enabled?", c.options.multiple);
    // Goes to the selection object directly, because the grid's own select_record raises when
    // record selection is off. Records still selected from the range are not doubled: the start
    // state reads "r:1,2," either way.
    grid->selection()->insert_record(1);  // the start state, also where the options dropped it
    grid->selection()->insert_record(2);
    // Discards what the preparation queued, so the count below belongs to the operation alone.
    changes();
    EXPECT_EQ(test::raised_message([&] { c.op(*grid); }), c.raised);
    EXPECT_EQ(describe(*grid), c.after);
    EXPECT_EQ(changes(), c.events);
  }
}

TEST_F(GridTest, ColumnGroupsAndOptionsTurnedOff) {
  auto a = make<RecordGridColumn>("id");
  auto b = make<RecordGridColumn>("v");
  // A group stands for the columns under it: selecting G selects id and v, which are columns 0 and
  // 1 of the grid, and w is column 2.
  auto group = make<RecordGridColumnGroup>("G", a, b);
  auto c = make<RecordGridColumn>("w");
  grid = make<RecordGrid>(kw("record-source", set), kw("automatic-columns?", false),
                          kw("column-selection-enabled?", true), group, c);
  grid->select_column(*group);
  EXPECT_EQ(describe(*grid), "r: c:id,v, g:");
  EXPECT_TRUE(grid->selection()->contains_column(*group));
  // A selected column contains its cells in every row, so cell (4, 1) counts as selected with no
  // record or region selected.
  EXPECT_TRUE(grid->selection()->contains_cell(4, 1));
  EXPECT_FALSE(grid->selection()->contains_cell(4, 2));
  EXPECT_EQ(changes(), 1);
  grid->deselect_column(*group);
  grid->deselect_column(*group);  // announced although nothing was selected
  EXPECT_EQ(changes(), 2);
  EXPECT_FALSE(grid->selection()->contains_column(*group));
  // Turning a kind off drops the selection; turning multiple off drops more than one thing.
  grid->select_column(*c);
  changes();
  grid->set_option("column-selection-enabled?", false);
  EXPECT_EQ(describe(*grid), "r: c: g:");
  EXPECT_EQ(changes(), 1);
  // Two records are needed here, since it is having more than one thing selected that makes
  // turning multiple off clear the selection.
  grid->select_record_range(0, 1);
  changes();
  grid->set_option("multiple-selection-enabled?", false);
  EXPECT_EQ(describe(*grid), "r: c: g:");
  EXPECT_EQ(changes(), 1);
  // A rebuild of the columns while column selection is on selects nothing.
  grid->set_option("column-selection-enabled?", true);
  grid->select_column(*a);
  changes();
  // The selected column a is still there under the group, but the rebuild clears the column
  // selection all the same, with one event.
  grid->set_base_columns({group});
  EXPECT_EQ(describe(*grid), "r: c: g:");
  EXPECT_EQ(changes(), 1);
}

// Regions that reach past a rebuilt column array are clipped, or dropped when they start past it.
TEST_F(GridTest, ColumnRebuildClipsRegions) {
  grid->set_option("region-selection-enabled?", true);
  // Reaches over columns 0 to 2 with its anchor on the last one, so the clipping has to move the
  // anchor as well as the count.
  grid->select_region(make<RecordGridRegion>(0, 0, 2, 3, kw("column-anchor", 2)));
  grid->select_region(make<RecordGridRegion>(3, 2, 1, 1), A::yes);
  changes();
  // Columns 0 and 1 remain. The first region shrinks from three columns to two and its anchor goes
  // from 2 to 1; the second starts at column 2 and is dropped. Both changes make one event.
  grid->set_columns({make<RecordGridColumn>("id"), make<RecordGridColumn>("v")});
  EXPECT_EQ(describe(*grid), "r: c: g:(0,0,2,2)");
  EXPECT_EQ(grid->selection()->regions()[0]->column_anchor, 1);
  EXPECT_EQ(changes(), 1);
  // Adding a column leaves nothing to clip, so nothing is announced.
  grid->set_columns({make<RecordGridColumn>("id"), make<RecordGridColumn>("v"), make<RecordGridColumn>("w")});
  EXPECT_EQ(changes(), 0);
}

TEST_F(GridTest, DeleteSelection) {
  // The gap matters: each deletion shifts the records below it, and deleting by indexes that had
  // not been adjusted would take the wrong ones. The ids left must be 0, 3 and 5.
  select({1, 2, 4});
  grid->set_current_index(2);
  grid->delete_selection();
  std::vector<int> ids;
  for (auto& r : *set) ids.push_back(r.get("id").as_int());
  EXPECT_EQ(ids, (Ints{0, 3, 5}));
  EXPECT_EQ(describe(*grid), "r: c: g:");
  // The current record was among the deleted ones, and no neighbour takes its place.
  EXPECT_EQ(grid->current_index(), -1);
  // One announcement for the whole deletion, not one for each of the three records.
  EXPECT_EQ(changes(), 1);
  // Batching must be off again on both the source set and the grid's own displayed records, or
  // later events would stay held back.
  EXPECT_FALSE(set->batch_events());
  EXPECT_FALSE(grid->records().batch_events());
  grid->delete_selection();  // nothing selected: nothing happens
  EXPECT_EQ(set->size(), 3u);
  EXPECT_EQ(changes(), 0);

  grid->set_option("editable?", false);
  select({0});
  EXPECT_EQ(test::raised_message([&] { grid->delete_selection(); }),
            "Attempted to delete selection in non-editable RecordGrid.");
  // The check for editable comes before anything is cleared, so a refused deletion keeps the
  // selection.
  EXPECT_EQ(selected(*grid), Ints{0});
}

// A deletion the record set refuses: the error passes, the selection is gone and that is announced, and
// the batching settings are as they were.
TEST_F(GridTest, FailingDeleteAnnouncesTheClearedSelection) {
  select({1, 3});
  set->set_may_be_modified(false);
  // The set batches and the grid's records do not, so the two differ beforehand. Putting both back
  // to one fixed value would fail one of the two checks below.
  set->set_batch_events(true);
  EXPECT_EQ(test::raised_message<DataException>([&] { grid->delete_selection(); }),
            "The record set may not be modified.");
  // None of the six records is gone, although the selection is already cleared.
  EXPECT_EQ(set->size(), 6u);
  EXPECT_EQ(describe(*grid), "r: c: g:");
  EXPECT_EQ(grid->current_index(), -1);
  EXPECT_TRUE(set->batch_events());
  EXPECT_FALSE(grid->records().batch_events());
  EXPECT_EQ(changes(), 1);
}

// The selection actions of the test driver, with their argument errors.
TEST_F(GridTest, TestActions) {
  // The actions go through the same option checks as the grid's own operations, so regions and
  // columns are turned on before the table runs.
  grid->set_option("region-selection-enabled?", true);
  grid->set_option("column-selection-enabled?", true);
  struct Case {
    const char* action;
    std::vector<Any> args;
    const char* raised;
    std::string after;
  };
  const char* none = "(nothing raised)";
  // The rows run in order on one grid and each starts from the state the row before left, so they
  // can't be reordered or taken out singly. ExtendCellsRange takes row, column, row, column:
  // corners (4,0) and (3,1) add (3,0,2,2), which ModifyCellsRange then turns into (4,0,2,1). An
  // index needs its "#", and one too large for an int fails as unparsable, not as out of range.
  // The last rows all fail and must leave the selection empty.
  const Case cases[] = {
      {"SelectRow", {"#3"}, none, "r:3, c: g:"},
      {"ExtendRow", {"#5"}, none, "r:3,5, c: g:"},
      {"DeselectRows", {"#3", "#5"}, none, "r: c: g:"},
      {"SelectRowsRange", {"#4", "#2"}, none, "r:2,3,4, c: g:"},
      {"ExtendRowsRange", {"#0", "#0"}, none, "r:0,2,3,4, c: g:"},
      {"DeselectRow", {"#2"}, none, "r:0,3,4, c: g:"},
      {"SelectColumn", {"#1"}, none, "r: c:v, g:"},
      {"ExtendColumn", {"#0"}, none, "r: c:v,id, g:"},
      {"DeselectColumn", {"#1"}, none, "r: c:id, g:"},
      {"SelectColumnsRange", {"#2", "#1"}, none, "r: c:v,w, g:"},
      {"DeselectColumns", {"#1", "#2"}, none, "r: c: g:"},
      {"SelectCell", {"#1", "#2"}, none, "r: c: g:(1,2,1,1)"},
      {"ExtendCellsRange", {"#4", "#0", "#3", "#1"}, none, "r: c: g:(1,2,1,1)(3,0,2,2)"},
      {"ModifyCellsRange", {"#4", "#0", "#5", "#0"}, none, "r: c: g:(1,2,1,1)(4,0,2,1)"},
      {"SelectCellsRange", {"#0", "#0", "#1", "#1"}, none, "r: c: g:(0,0,2,2)"},
      {"SelectAll", {}, none, "r:0,1,2,3,4,5, c:id,v,w, g:(0,0,6,3)"},
      {"DeselectAll", {}, none, "r: c: g:"},
      {"SelectRow", {"#6"}, "Record passed to SelectRow (6) is not within allowable range [0, 5].", "r: c: g:"},
      {"SelectColumn", {"#3"}, "Column passed to SelectColumn (3) is not within allowable range [0, 2].", "r: c: g:"},
      {"SelectRow", {"3"}, "Could not parse argument to SelectRow as a record.", "r: c: g:"},
      {"SelectRow", {"#99999999999"}, "Could not parse argument to SelectRow as a record.", "r: c: g:"},
      {"ExtendColumn", {"#x"}, "Could not parse argument to ExtendColumn as a column.", "r: c: g:"},
      {"SelectRowsRange", {"#1"}, "Incorrect argument count for SelectRowsRange.", "r: c: g:"},
      {"ColumnSort", {"#0", "maybe"}, "Could not parse argument to ColumnSort as a bool.", "r: c: g:"},
      {"DeselectRows", {"#1", "#9"}, "Record passed to DeselectRows (9) is not within allowable range [0, 5].", "r: c: g:"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Arguments are checked inside test_run, so parse, count and range errors come back as
    // messages here.
    EXPECT_EQ(test::raised_message([&] { grid->test_run(c.action, c.args); }), c.raised);
    EXPECT_EQ(describe(*grid), c.after);
  }
  // A real bool is accepted where the text "maybe" was refused. False sorts descending, which puts
  // id 5 first.
  grid->test_run("ColumnSort", {"#0", false});
  EXPECT_EQ(grid->records().get(0).get("id").as_int(), 5);
  grid->test_run("SetCurrentIndex", {"#4"});
  EXPECT_EQ(grid->current_index(), 4);
  EXPECT_EQ(grid->get_test_property("rows").as_int(), 6);
  EXPECT_EQ(grid->get_test_property("columns").as_int(), 3);
}

TEST_F(GridTest, SourceChangeAndCommands) {
  select({1});
  grid->set_record_source(set);  // the same set: nothing
  EXPECT_EQ(selected(*grid), Ints{1});
  // Has a single field, so the column count of 1 below shows that the automatic columns were built
  // again from the new source.
  auto other = make<MemoryRecordSet>(make<RecordField>("z", make<StandardIntDomain>()));
  other->append({1});
  grid->set_record_source(other);
  EXPECT_EQ(describe(*grid), "r: c: g:");
  EXPECT_EQ(grid->columns().size(), 1u);
  EXPECT_EQ(changes(), 1);
  // The display's move commands and the selection context's commands come from the grid itself.
  ASSERT_NE(grid->get_command("move-next"), nullptr);
  auto* del = grid->get_command("delete");
  ASSERT_NE(del, nullptr);
  // Nothing is selected after the change of source, so there is nothing to delete.
  EXPECT_FALSE(del->enabled());
  grid->select_record(0);
  // Asks for the commands' state to be brought up to date after the selection changed, before
  // enabled() is read again.
  grid->request_update_commands();
  EXPECT_TRUE(del->enabled());
  // Deletes through the driver's action; the set's only record was selected, so the set ends up
  // empty.
  grid->test_run("DeleteSelectedRows", {});
  EXPECT_EQ(other->size(), 0u);
}

}  // namespace
}  // namespace orvo
