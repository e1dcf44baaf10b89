// A model checker for the grid's selection: seeded random edits of the record set, sorts, filters,
// reloads, moves of the current record and selection operations, each step checked against a model of
// how the selection follows the displayed records, for each kind of key.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// How selected records are found again after a change that names no single record: not at all, by
// position, or by the value of their id field.
enum class Key { none, standard, field };

// Holds the selection the grid should have. The rows must stay sorted and free of duplicates,
// because has() searches them by halves.
struct Model {
  Key key;
  bool select_current;
  std::vector<int> rows;  // ascending
  std::set<int> ids;      // the stored keys under the field key: each selected record's id
  // First row, first column, row count and column count, in the order added; the final comparison
  // depends on that order.
  std::vector<std::array<int, 4>> regions;

  // Callers may pass rows unsorted and with duplicates. Each index must be valid in the grid's
  // displayed records at this moment, because the ids are read from there.
  void set_rows(std::vector<int> r, RecordGrid& g) {
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    rows = std::move(r);
    ids.clear();
    for (int i : rows) ids.insert(g.records().get(i).get("id").as_int());
  }
  bool has(int i) const { return std::binary_search(rows.begin(), rows.end(), i); }

  // The rules for one event of the displayed records, applied after the grid heard it.
  void on_event(RecordSetEvent& e, RecordGrid& g) {
    // Regions never survive a record event, whatever the key, not even the modification of one
    // record.
    regions.clear();
    int n = static_cast<int>(g.records().size());
    std::vector<int> next;
    // An empty branch leaves the rows alone: here nothing is selected, and further down an indexed
    // modification moves no record.
    if (rows.empty()) {
    } else if (dynamic_cast<RecordAdded*>(&e) && e.indexed()) {
      // An insertion at index 2 turns rows 1 2 5 into 1 3 6.
      for (int i : rows) next.push_back(i >= e.index() ? i + 1 : i);
      rows = next;
    } else if (dynamic_cast<RecordRemoved*>(&e) && e.indexed()) {
      // Removing index 2 turns rows 1 2 5 into 1 4.
      for (int i : rows)
        if (i != e.index()) next.push_back(i > e.index() ? i - 1 : i);
      rows = next;
    } else if (dynamic_cast<RecordModified*>(&e) && e.indexed()) {
    } else if (key == Key::standard) {
      // Positions are kept and those past the end dropped: with four records left, rows 1 3 6
      // become 1 3, whichever records now stand there.
      for (int i : rows)
        if (i < n) next.push_back(i);
      rows = next;
    } else if (key == Key::field) {
      // The stored ids are looked up in the new order, so the selection moves with its records.
      // Ids that are no longer displayed fall out.
      for (int i = 0; i < n; ++i)
        if (ids.count(g.records().get(i).get("id").as_int())) next.push_back(i);
      rows = next;
    } else if (!(select_current && rows.size() == 1 && rows[0] == g.current_index())) {
      // Without a key the selection is lost, unless it is just the current record and the grid is
      // set to select that one.
      rows.clear();
    }
    // The ids are renewed after each event, so a record that a filter hid is forgotten and does
    // not return to the selection when the filter is lifted.
    if (key == Key::field) set_rows(rows, g);
    current_rule(g, false);
  }
  // The current-record selection rule: from a record-set event (records only) or from the deferred
  // selection after the current record moved (select-record: everything else goes).
  void current_rule(RecordGrid& g, bool deferred) {
    int cur = g.current_index();
    // If the current record is already among the selected ones, the others stay selected and the
    // regions stay too, even in the deferred case.
    if (!select_current || cur < 0 || has(cur)) return;
    set_rows({cur}, g);
    if (deferred) regions.clear();
  }
};

std::string rows_text(std::span<const int> r) {
  std::string s;
  for (int i : r) s += std::to_string(i) + " ";
  return s;
}

void run_model(unsigned seed, Key key, bool select_current) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " key " + std::to_string(int(key)) + " current " +
               std::to_string(select_current));
  test::Harness h;
  std::mt19937 rng(seed);
  // Gives 0 to n - 1, and 0 for an empty range. That 0 is no valid index then, so branches that
  // index records test for emptiness first.
  auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()),
                                   make<RecordField>("v", make<StandardIntDomain>()),
                                   make<RecordField>("w", make<StandardIntDomain>()));
  // Ids only grow. If one were reused, the field key could select a new record in place of a
  // deleted one.
  int next_id = 0;
  for (; next_id < 12; ++next_id) set->append({next_id, pick(10), 0});
  Any spec = key == Key::none ? Any() : key == Key::standard ? RecordSetDisplay::standard_key_spec() : Any("id");
  auto grid = make<RecordGrid>(kw("record-source", set), kw("key-spec", spec), kw("region-selection-enabled?", true),
                               kw("select-current-record?", select_current));
  Model m{key, select_current, {}, {}, {}};
  // Registered once the grid exists and has its own handlers, since the model reads the grid's
  // current index while it handles an event.
  grid->records().on<RecordSetEvent>([&](RecordSetEvent& e) { m.on_event(e, *grid); });
  h.run_until_idle();

  for (int step = 0; step < 300; ++step) {
    int n = static_cast<int>(grid->records().size());
    // The record is compared and not its index: a record that merely shifts has not moved, while
    // another record at the same index counts as a move.
    Record* current_before = grid->current_record();
    // Draws 0 to 14. The value 14, and an operation whose guard fails, such as a delete on an
    // empty set, end in the last branch and reload the view.
    int op = pick(15);
    std::string what;
    if (op == 0) {
      what = "insert";
      set->insert(pick(static_cast<int>(set->size()) + 1), {next_id++, pick(10), 0});
    } else if (op == 1 && set->size() > 0) {
      what = "delete";
      set->get(pick(static_cast<int>(set->size()))).delete_();
    } else if (op == 2 && set->size() > 0) {
      what = "modify";
      set->get(pick(static_cast<int>(set->size()))).set("v", pick(10));
    } else if (op == 3) {
      what = "reload";
      set->reload();
    } else if (op == 4) {
      what = "sort";
      int s = pick(3);
      grid->set_sort(s == 0 ? nullptr : make<FieldRecordSort>(std::vector<FieldOrder>{{"v", s == 1}}));
    } else if (op == 5) {
      what = "filter";
      // With f = 1 only odd values of v stay; with f = 2 those not divisible by 3 stay, so 4 is
      // hidden by the first and shown by the second.
      int f = pick(3);
      grid->set_filter(f == 0 ? nullptr
                              : make<RecordFilter>(std::function<bool(const Record&)>(
                                    [f](const Record& r) { return r.get("v").as_int() % (f + 1) != 0; })));
    } else if (op == 6) {
      what = "current";
      // Ranges from -1, no current record, to n - 1.
      grid->set_current_index(pick(n + 1) - 1);
    } else if ((op == 7 || op == 8) && n > 0) {
      what = "select range";
      // The ends may come in either order and both belong to the range: 5 and 3 select 3, 4 and 5.
      int a = pick(n), b = pick(n);
      bool additive = op == 8;
      grid->select_record_range(a, b, additive ? RecordGrid::Additive::yes : RecordGrid::Additive::no);
      std::vector<int> rows = additive ? m.rows : std::vector<int>{};
      for (int i = std::min(a, b); i <= std::max(a, b); ++i) rows.push_back(i);
      if (!additive) m.regions.clear();
      m.set_rows(rows, *grid);
    } else if (op == 9 && n > 0) {
      what = "deselect";
      int i = pick(n);
      grid->deselect_record(i);
      auto rows = m.rows;
      rows.erase(std::remove(rows.begin(), rows.end(), i), rows.end());
      m.set_rows(rows, *grid);
    } else if (op == 10 && n > 0) {
      what = "region";
      int r = pick(n), c = pick(3);
      // The counts are drawn so that the region never passes the last record or the third column:
      // with n = 5 and r = 3 it has one or two rows.
      auto region = make<RecordGridRegion>(r, c, 1 + pick(n - r), 1 + pick(3 - c));
      bool additive = pick(2) == 1;
      std::array<int, 4> extent{region->first_row, region->first_column, region->row_count, region->column_count};
      grid->select_region(region, additive ? RecordGrid::Additive::yes : RecordGrid::Additive::no);
      if (!additive) {
        m.set_rows({}, *grid);
        m.regions = {extent};
      } else if (std::none_of(m.regions.begin(), m.regions.end(), [&](auto& g) {
                   return g[0] <= extent[0] && g[1] <= extent[1] && g[0] + g[2] >= extent[0] + extent[2] &&
                          g[1] + g[3] >= extent[1] + extent[3];
                 })) {
        // A region that lies inside one already selected adds nothing: (3, 1, 1, 1) is covered by
        // (2, 0, 3, 2). A larger region over a smaller one is added, and the smaller one stays.
        m.regions.push_back(extent);
      }
    } else if (op == 11) {
      what = "select all";
      grid->select_all();
      std::vector<int> rows;
      for (int i = 0; i < n; ++i) rows.push_back(i);
      m.set_rows(rows, *grid);
      m.regions.clear();
      // Select-all gives every record and also one region over all three columns; an empty grid
      // gets no region.
      if (n > 0) m.regions.push_back({0, 0, n, 3});
    } else if (op == 12) {
      what = "select nothing";
      grid->select_nothing();
      m.set_rows({}, *grid);
      m.regions.clear();
    } else if (op == 13) {
      what = "delete selection";
      grid->delete_selection();  // nothing at all without selected records
      // By now the events of the deletions have reached the model. If they emptied its rows, they
      // also cleared its regions, so skipping this block loses nothing.
      if (!m.rows.empty()) {
        m.set_rows({}, *grid);
        m.regions.clear();
      }
    } else {
      what = "reload view";
      grid->reload();
    }
    // The model applies the rule before advance() lets the grid's deferred selection run, so the
    // two are compared only after both have acted.
    if (grid->current_record() != current_before) m.current_rule(*grid, true);
    h.advance(0);
    SCOPED_TRACE("step " + std::to_string(step) + " " + what);
    ASSERT_EQ(rows_text(grid->selection()->records()), rows_text(m.rows));
    std::vector<std::array<int, 4>> regions;
    for (auto& r : grid->selection()->regions())
      regions.push_back({r->first_row, r->first_column, r->row_count, r->column_count});
    ASSERT_EQ(regions, m.regions);
  }
}

TEST(RecordGridModelTest, SelectionFollowsTheRecordsUnderEachKey) {
  // Three keys, two settings and twelve seeds make 72 runs of 300 steps.
  for (Key key : {Key::none, Key::standard, Key::field})
    for (bool current : {false, true})
      for (unsigned seed = 1; seed <= 12; ++seed) run_model(seed, key, current);
}

}  // namespace
}  // namespace orvo
