// Grids on two applet threads at once, each reloading a keyed record set: the rebuild of a selection by
// key keeps its working set to itself, so the threads share nothing (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <thread>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// Reloads a grid keyed by "id" in a new order, again and again; answers how many rebuilds found the
// selected records at their new places.
int reload_keyed_grid(int offset) {
  test::Harness h;
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()));
  for (int i = 0; i < 200; ++i) set->append({offset + i});
  auto grid = make<RecordGrid>(kw("record-source", set), kw("key-spec", "id"));
  for (int i = 0; i < 200; i += 3) grid->select_record(i, RecordGrid::Additive::yes);
  int right = 0;
  for (int round = 0; round < 200; ++round) {
    bool descending = round % 2 == 0;
    grid->set_sort(make<FieldRecordSort>(std::vector<FieldOrder>{{"id", !descending}}));
    h.run_until_idle();
    bool ok = grid->selection()->record_count() == 67;
    for (int i : grid->selection()->records()) {
      int id = grid->records().get(i).get("id").as_int() - offset;
      ok = ok && id % 3 == 0;
    }
    right += ok;
  }
  return right;
}

TEST(RecordGridThreads, KeyedReloadsOnTwoThreadsAtOnce) {
  int a = 0, b = 0;
  std::thread one([&] { a = reload_keyed_grid(0); });
  std::thread two([&] { b = reload_keyed_grid(100000); });
  one.join();
  two.join();
  EXPECT_EQ(a, 200);
  EXPECT_EQ(b, 200);
}

}  // namespace
}  // namespace orvo
