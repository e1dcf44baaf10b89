// A record grid over an SQLite table: a user's whole road through a file (sort, filter, scroll, edit a
// cell, copy rows, paste them back) checked against the file reopened; and the file's failures in the
// middle of an edit or a paste (locks, a full disk, constraints), after which the grid, its records and
// the file must agree.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "gui-toolkit/controls/logical-controls/record-grid-commands.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/data-access/SqliteRecordSet.h"
#include "platform/testing/FakeRecordGridUI.h"
#include "platform/testing/Harness.h"
#include "tests/platform/data-access/sqlite-test-db.h"

namespace orvo {
namespace {

using test::make_db;
using test::RawDb;

Ref<SqliteRecordSet> open_items(const std::string& path) {
  return make<SqliteRecordSet>(kw("database", String(path)), kw("table", "items"), kw("busy-timeout", 0));
}

std::string clip() {
  auto r = Clipboard::get_system_clipboard().read_text();
  return r.available ? r.text.to_utf8() : "<none>";
}

// The message of the DataException a call raises, or "" when it raises none.
std::string raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const DataException& e) {
    return e.message().to_utf8();
  }
  return "";
}

// Every displayed record's values as text, joined by '|' ("NULL" for null), as RawDb::rows shows them.
std::vector<std::string> grid_rows(RecordGrid& g) {
  std::vector<std::string> out;
  auto& records = g.records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string row;
    for (std::size_t f = 0; f < records.fields().size(); ++f) {
      Any v = records.get(static_cast<std::ptrdiff_t>(i)).get_at(static_cast<int>(f));
      row += (f ? "|" : "") + (v.is_null() ? std::string("NULL") : v.to_display_string().to_utf8());
    }
    out.push_back(row);
  }
  return out;
}

// The texts the UI's shown cells display, row by row, joined by '|'.
std::vector<std::string> shown_rows(RecordGrid& g) {
  std::vector<std::string> out;
  for (auto& row : g.get_test_tabular_data()) {
    if (row.empty() || row[0].is_null()) continue;  // a row the UI does not show
    std::string text;
    for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "|" : "") + row[c].to_display_string().to_utf8();
    out.push_back(text);
  }
  return out;
}

// ---- the whole road, on 10^4 rows

constexpr int kRows = 10000;

struct Item {
  int id, grp;
  std::string name;
  int qty;
  double price;
  std::optional<std::string> note;
};

Item original(int id) {
  return {id, id % 7, "n" + std::to_string((id * 7919) % kRows), id % 50, (id % 100) / 4.0,
          id % 13 == 0 ? std::nullopt : std::optional<std::string>("note " + std::to_string(id))};
}

const char* kItems =
    "CREATE TABLE items(id INTEGER PRIMARY KEY, grp INTEGER NOT NULL, name TEXT NOT NULL, qty INTEGER "
    "CHECK (qty >= 0), price REAL, note TEXT)";

// A file holding the items given, written over a connection of its own.
std::string write_items(const std::string& name, const std::vector<Item>& items) {
  std::string path = make_db(name, kItems);
  RawDb db(path);
  db.exec("BEGIN");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.handle(), "INSERT INTO items VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &s, nullptr);
  for (auto& it : items) {
    sqlite3_bind_int(s, 1, it.id);
    sqlite3_bind_int(s, 2, it.grp);
    sqlite3_bind_text(s, 3, it.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 4, it.qty);
    sqlite3_bind_double(s, 5, it.price);
    if (it.note) sqlite3_bind_text(s, 6, it.note->c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, 6);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  db.exec("COMMIT");
  return path;
}

// The grid is sorted and filtered by columns that are not editable, so that pasting moves no record: the
// rows the test predicts are the rows the paste reaches.
TEST(RecordGridOverSqlite, SortFilterEditCopyPasteReachTheFileAndNothingElse) {
  test::Harness h;
  Clipboard::get_system_clipboard().clear();
  std::vector<Item> items;
  for (int id = 1; id <= kRows; ++id) items.push_back(original(id));
  std::string path = write_items("road", items);

  {
    auto set = open_items(path);
    auto ui = make<test::FakeRecordGridUI>(kw("visible-rows", 20));
    auto grid = make<RecordGrid>(kw("record-source", set), kw("ui-object", ui));
    ui->relayout();
    h.run_until_idle();
    ASSERT_EQ(grid->columns().size(), 6u);
    auto column = [&](const char* name) -> RecordGridColumn& {
      for (auto& c : grid->columns())
        if (c->field() && c->field()->name() == String(name)) return *c;
      throw std::runtime_error(name);
    };
    column("id").set_option(RecordGridOptions::editable_option, false);
    column("grp").set_option(RecordGridOptions::editable_option, false);

    // Sort by grp through its column (equal groups keep the file's order), and hide group 0.
    grid->set_sort(make<RecordGridColumnSort>(Ref<RecordGridColumn>(&column("grp")), true));
    grid->set_filter(make<RecordFilter>([](const Record& r) { return r.get("grp").as_int() != 0; }));
    h.run_until_idle();
    std::vector<int> shown;  // the displayed order, by id
    for (int g = 1; g < 7; ++g)
      for (int id = 1; id <= kRows; ++id)
        if (id % 7 == g) shown.push_back(id);
    ASSERT_EQ(grid->records().size(), shown.size());

    // Scroll to the middle and edit a name through the cell the UI shows there.
    int middle = static_cast<int>(shown.size()) / 2;
    ui->scroll_to(middle);
    EXPECT_EQ(grid->records().get(middle).get("id").as_int(), shown[middle]);
    RecordGridCell* cell = ui->get_cell_at_index(middle, 2);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->become_active());
    EXPECT_EQ(cell->update_data(String("  edited  ")), nullptr);  // typed text is trimmed
    items[shown[middle] - 1].name = "edited";
    EXPECT_EQ(cell->get_formatted_data().text, String("edited"));
    ui->set_grid_focus(nullptr);

    // Copy a block of rows around the edit (most of them not shown by the UI) ...
    constexpr int kBlock = 600, kShift = 250;
    int first = middle - kBlock / 3;
    grid->select_record_range(first, first + kBlock - 1);
    h.run_until_idle();
    ASSERT_TRUE(grid->get_command("copy")->do_command());
    std::string text = clip();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kBlock - 1);
    EXPECT_NE(text.find("\tedited\t"), std::string::npos);

    // ... and paste it back shifted, onto rows it partly overlaps: every editable column of each target
    // takes the source row's text (a null note pastes as empty text, which clears a note to "").
    grid->select_record_range(first + kShift, first + kShift + kBlock - 1);
    h.run_until_idle();
    ASSERT_TRUE(grid->get_command("paste")->do_command());
    std::vector<Item> before = items;
    for (int j = 0; j < kBlock; ++j) {
      const Item& from = before[shown[first + j] - 1];
      Item& to = items[shown[first + kShift + j] - 1];
      to.name = from.name, to.qty = from.qty, to.price = from.price;
      to.note = from.note ? from.note : (to.note ? std::optional<std::string>("") : std::nullopt);
    }
    h.run_until_idle();
    // The records are still where they were, and the UI shows what the records hold.
    EXPECT_EQ(grid->records().get(first + kShift).get("id").as_int(), shown[first + kShift]);
    EXPECT_EQ(grid->records().get(middle).get("name").as_string(), String(items[shown[middle] - 1].name));
  }

  // Reopened with a fresh set, the file holds every edit and nothing else changed.
  auto again = open_items(path);
  ASSERT_EQ(again->size(), static_cast<std::size_t>(kRows));
  std::string expected = write_items("road-expected", items);
  EXPECT_EQ(RawDb(path).rows("SELECT * FROM items ORDER BY id"), RawDb(expected).rows("SELECT * FROM items ORDER BY id"));
}

// ---- failures of the file

const char* kCoded =
    "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT UNIQUE, qty INTEGER "
    "CHECK (qty >= 0), note TEXT);"
    "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 12) "
    "INSERT INTO items SELECT i, 'n' || i, 'c' || i, i, CASE WHEN i % 4 = 0 THEN NULL ELSE 'note ' || i END FROM k";

// A grid over the coded items whose UI shows the first 8 rows, with id not editable.
struct CodedGrid {
  test::Harness h;
  std::string path;
  Ref<SqliteRecordSet> set;
  Ref<test::FakeRecordGridUI> ui = make<test::FakeRecordGridUI>(kw("visible-rows", 8));
  Ref<RecordGrid> grid;
  explicit CodedGrid(const std::string& name, const std::string& schema = kCoded)
      : path(make_db(name, schema)), set(open_items(path)),
        grid(make<RecordGrid>(kw("record-source", set), kw("ui-object", ui))) {
    ui->relayout();
    grid->columns()[0]->set_option(RecordGridOptions::editable_option, false);
    h.run_until_idle();
  }
  std::vector<std::string> file_rows() { return RawDb(path).rows("SELECT * FROM items ORDER BY id"); }
  // What the shown cells must display for the file's rows (null as empty text).
  std::vector<std::string> file_shown_rows() {
    return RawDb(path).rows("SELECT id, name, coalesce(code, ''), qty, coalesce(note, '') FROM items ORDER BY id LIMIT 8");
  }
  // The grid, its records and the file agree.
  void expect_agreement(const char* what) {
    h.run_until_idle();
    EXPECT_EQ(grid_rows(*grid), file_rows()) << what;
    EXPECT_EQ(shown_rows(*grid), file_shown_rows()) << what;
    auto fresh = make<RecordGrid>(kw("record-source", open_items(path)));
    EXPECT_EQ(grid_rows(*grid), grid_rows(*fresh)) << what;
  }
  // Pastes text onto records first..last through the paste command; answers what it raised.
  std::string paste(int first, int last, const std::string& text) {
    grid->select_record_range(first, last);
    h.run_until_idle();
    Clipboard::get_system_clipboard().write_text(String(text));
    return raised([&] { grid->get_command("paste")->do_command(); });
  }
};

// Editing a cell while another connection holds the file: the cell answers SQLite's message, its record
// keeps its value, and the edit goes through once the lock goes.
TEST(RecordGridOverSqlite, AnEditWhileTheFileIsLocked) {
  struct Case {
    const char* what;
    const char* hold;  // run by the other connection, which keeps its lock until it rolls back
  };
  const Case cases[] = {
      {"a writer holds the file", "BEGIN IMMEDIATE; UPDATE items SET qty = 99 WHERE id = 9"},
      {"a reader holds the file when the edit commits", "BEGIN; SELECT count(*) FROM items"},
  };
  int n = 0;
  for (auto& k : cases) {
    CodedGrid t("edit-locked" + std::to_string(++n));
    std::vector<std::string> before = t.file_rows();
    RawDb other(t.path);
    other.exec(k.hold);
    RecordGridCell* cell = t.ui->get_cell_at_index(2, 1);
    ASSERT_NE(cell, nullptr);
    DataFailure failure = cell->update_data(String("x"));
    ASSERT_NE(failure, nullptr) << k.what;
    EXPECT_EQ(failure->message().to_utf8(), "database is locked") << k.what;
    EXPECT_EQ(cell->get_formatted_data().text, String("n3")) << k.what;
    other.exec("ROLLBACK");
    EXPECT_EQ(t.file_rows(), before) << k.what;
    t.expect_agreement(k.what);
    EXPECT_EQ(cell->update_data(String("x")), nullptr) << k.what;
    EXPECT_EQ(RawDb(t.path).rows("SELECT name FROM items WHERE id = 3"), std::vector<std::string>{"x"}) << k.what;
  }
}

// A paste is one transaction. A constraint refuses just its own cells, as the domain refuses text it
// cannot parse, and the rest is written; any failure of the file itself (a lock, a full disk, or a
// constraint that ends the transaction) rolls the whole paste back and raises, so that nothing is lost
// unseen and no half of a paste lands. The grid, its records and the file agree after each.
TEST(RecordGridOverSqlite, FailuresHalfwayThroughAPaste) {
  // Lines onto records 2..5 (ids 3..6); the id column is not editable.
  const std::string text = "-\tp3\tq3\t30\tpn3\n-\tp4\tc1\t40\tpn4\n-\tp5\tq5\t-1\tpn5\n-\tp6\tq6\t60\t";
  struct Case {
    const char* what;
    std::string schema;
    std::function<void(CodedGrid&, RawDb&)> hold, release;  // release: null when no retry is made
    std::string text;
    std::string error;                       // "" when the paste raises nothing
    std::vector<std::pair<int, std::string>> changed;  // rows (by id) that differ from the original
  };
  std::string rollback_schema = kCoded;
  rollback_schema.replace(rollback_schema.find("UNIQUE"), 6, "UNIQUE ON CONFLICT ROLLBACK");
  auto nothing = [](CodedGrid&, RawDb&) {};
  auto lock = [](const char* sql) { return [=](CodedGrid&, RawDb& other) { other.exec(sql); }; };
  auto unlock = [](CodedGrid&, RawDb& other) { other.exec("ROLLBACK"); };
  std::string big(4000, 'z');
  std::string big_text = "-\tp3\tq3\t3\t" + big + "\n-\tp4\tq4\t4\t" + big + "\n-\tp5\tq5\t5\t" + big;
  const Case cases[] = {
      {"a constraint halfway refuses its own cells only", kCoded, nothing, nullptr, text, "",
       {{3, "3|p3|q3|30|pn3"}, {4, "4|p4|c4|40|pn4"}, {5, "5|p5|q5|5|pn5"}, {6, "6|p6|q6|60|"}}},
      {"a constraint that ends the transaction", rollback_schema, nothing, nullptr, text,
       "UNIQUE constraint failed: items.code", {}},
      {"a writer holds the file", kCoded, lock("BEGIN IMMEDIATE"), unlock, text, "database is locked", {}},
      {"a reader holds the file at the commit", kCoded, lock("BEGIN; SELECT count(*) FROM items"), unlock, text,
       "database is locked", {}},
      {"the disk fills up",
       kCoded,
       [](CodedGrid& t, RawDb&) {
         std::string pages = RawDb(t.path).rows("PRAGMA page_count")[0];
         sqlite3_exec(t.set->connection(), ("PRAGMA max_page_count = " + pages).c_str(), nullptr, nullptr, nullptr);
       },
       [](CodedGrid& t, RawDb&) {
         sqlite3_exec(t.set->connection(), "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr);
       },
       big_text, "database or disk is full", {}},
  };
  int n = 0;
  for (auto& k : cases) {
    CodedGrid t("paste-fault" + std::to_string(++n), k.schema);
    std::vector<std::string> expected = t.file_rows();
    for (auto& [id, row] : k.changed) expected[static_cast<std::size_t>(id - 1)] = row;
    RawDb other(t.path);
    k.hold(t, other);
    EXPECT_EQ(t.paste(2, 5, k.text), k.error) << k.what;
    EXPECT_FALSE(t.set->batch_events()) << k.what;
    if (k.release) k.release(t, other);
    EXPECT_EQ(t.file_rows(), expected) << k.what;
    t.expect_agreement(k.what);
    if (!k.release) continue;
    // Once the file is free again, the same paste goes through whole.
    EXPECT_EQ(t.paste(2, 5, k.text), "") << k.what;
    t.expect_agreement(k.what);
    EXPECT_EQ(RawDb(t.path).rows("SELECT count(*) FROM items WHERE name LIKE 'p%'"), std::vector<std::string>{
                  k.text == text ? "4" : "3"}) << k.what;
  }
}

}  // namespace
}  // namespace orvo
