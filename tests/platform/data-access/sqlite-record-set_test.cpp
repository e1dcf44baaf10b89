// The SQLite record set: the record-set contract on a real file, the schema mapping, writes that reach the
// file, transactions and their failures, paging, and names and values that must not become SQL.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/control-base/RecordSetDisplay.h"
#include "platform/core/Core.h"
#include "platform/data-access/SqliteRecordSet.h"
#include "tests/platform/data-access/record-set-contract.h"
#include "tests/platform/data-access/sqlite-test-db.h"

using namespace orvo;
using orvo::test::make_db;
using orvo::test::RawDb;
using orvo::test::RecordSetContract;
using orvo::test::RecordSetFactory;

namespace {

// `more` carries what a test adds, such as fields or options, and the three keywords are put on
// top of it. A busy timeout of 0 makes SQLite report a lock at once instead of waiting, which the
// test of a locked file depends on.
Ref<SqliteRecordSet> open_table(const std::string& path, const char* table = "t", Args more = {}) {
  more.kw("database", String(path)).kw("table", table).kw("busy-timeout", 0);
  return make_with<SqliteRecordSet>(std::move(more));
}

// The message a call raises as DataException, or "(nothing raised)".
std::string raised(const std::function<void()>& call) {
  // Only DataException and the classes derived from it become text. Another exception leaves this
  // function and fails the test that called it.
  try {
    call();
  } catch (const DataException& e) {
    return e.message().to_utf8();
  }
  return "(nothing raised)";
}

// Null is spelled out as NULL because some tests compare this text directly with what RawDb reads
// from the file.
std::string text(const Any& v) { return v.is_null() ? "NULL" : v.to_display_string().to_utf8(); }

// Every record's values as text, joined by '|', as RawDb::rows shows them.
std::vector<std::string> rows_of(const RecordSet& s) {
  std::vector<std::string> out;
  for (auto& r : s) {
    std::string row;
    for (std::size_t f = 0; f < s.fields().size(); ++f) row += (f ? "|" : "") + text(r.get_at(static_cast<int>(f)));
    out.push_back(row);
  }
  return out;
}

struct EventLog {
  std::vector<std::string> events;
  void attach(RecordSet& s) {
    // The handler keeps a pointer to this log, so the log has to exist for as long as the set may
    // still send events.
    s.on<RecordSetEvent>([this](RecordSetEvent& e) {
      events.push_back(e.class_name().to_utf8() + " " + std::to_string(e.index()));
    });
  }
};

// The counter gives each contract set a database name of its own. One contract test calls SetUp
// several times, and there the new set is made while the fixture still holds the one before.
int db_counter = 0;

Ref<RecordSet> make_sqlite_set(std::vector<Ref<RecordField>> fields, std::vector<std::vector<Any>> rows) {
  // The table itself has no rule for the score's range or for what may be modified. Those come
  // from the fields passed in below, so the contract tests them as the set's own checks and not as
  // SQLite constraints.
  std::string path = make_db("contract" + std::to_string(++db_counter),
                             "CREATE TABLE t(id INTEGER NOT NULL, name TEXT, score INTEGER, fixed TEXT)");
  Args args;
  for (auto& f : fields) args.add(f);
  auto set = open_table(path, "t", std::move(args));
  for (auto& r : rows) set->append(r);
  return set;
}

// An INTEGER PRIMARY KEY is SQLite's rowid, so the three rows get the ids 1, 2, 3 and a null id is
// filled in by the file. UNIQUE and CHECK are there for the tests below that provoke failures.
const char* kPeople =
    "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT UNIQUE, "
    "score INTEGER CHECK (score >= 0));"
    "INSERT INTO people(name, code, score) VALUES ('ann', 'a', 10), ('bob', 'b', 20), ('cy', 'c', 30);";

}  // namespace

// The test bodies are in record-set-contract_test.cpp. googletest joins them to this instantiation
// by the suite's name when the program runs, so both files must be linked into the same program.
INSTANTIATE_TEST_SUITE_P(Sqlite, RecordSetContract, ::testing::Values(RecordSetFactory{"sqlite", make_sqlite_set}),
                         [](const auto& info) { return info.param.name; });

TEST(SqliteRecordSet, MapsColumnsToFields) {
  std::string path = make_db("mapping",
                             "CREATE TABLE m(i INTEGER NOT NULL, r REAL, t VARCHAR(20), b BOOLEAN, d DATE, n NUMERIC, "
                             "x, bl BLOB, g INTEGER GENERATED ALWAYS AS (i * 2));"
                             "INSERT INTO m VALUES (1, 2.5, 'z', 1, '2024-01-02', 3, 'any', x'0AFF');");
  auto set = open_table(path, "M");  // names are found as SQLite finds them, without case
  EXPECT_EQ(set->table_name(), String("m"));
  struct Want { const char* name; TypeKind kind; bool nullable; bool modifiable; const char* value; };
  // The declared type decides the field's kind: a BOOLEAN 1 reads as true, a NUMERIC 3 becomes the
  // double 3.0, and a column without a type holds anything. DATE stays text. Only NOT NULL makes a
  // field not nullable. The BLOB and the generated column (1 * 2 = 2) can be read but not written.
  const Want want[] = {
      {"i", TypeKind::int_, false, true, "1"},       {"r", TypeKind::double_, true, true, "2.5"},
      {"t", TypeKind::string, true, true, "z"},      {"b", TypeKind::bool_, true, true, "true"},
      {"d", TypeKind::string, true, true, "2024-01-02"}, {"n", TypeKind::double_, true, true, "3.0"},
      {"x", TypeKind::any, true, true, "any"},       {"bl", TypeKind::any, true, false, "0AFF"},
      {"g", TypeKind::int_, true, false, "2"},
  };
  ASSERT_EQ(set->fields().size(), std::size(want));
  for (std::size_t k = 0; k < std::size(want); ++k) {
    SCOPED_TRACE(want[k].name);
    const RecordField& f = set->fields()[k];
    EXPECT_EQ(f.name(), String(want[k].name));
    EXPECT_EQ(f.domain().value_type().kind(), want[k].kind);
    EXPECT_EQ(f.nullable(), want[k].nullable);
    EXPECT_EQ(f.may_be_modified(), want[k].modifiable);
    EXPECT_EQ(text(set->get(0).get_at(static_cast<int>(k))), want[k].value);
  }
  EXPECT_TRUE(set->may_be_modified());
  EXPECT_THROW(set->get(0).set("g", 5), DataNotModifiable);
}

TEST(SqliteRecordSet, WhatMayNotBeModified) {
  std::string path = make_db("readonly", std::string(kPeople) +
                                             "CREATE VIEW v AS SELECT name FROM people;"
                                             "CREATE TABLE w(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
                                             "INSERT INTO w VALUES ('p', 1), ('q', 2);");
  struct Case { const char* what; Ref<SqliteRecordSet> set; const char* rows; };
  Args query;
  query.kw("database", String(path)).kw("query", "SELECT name, score * 2 AS twice FROM people ORDER BY score DESC");
  Args ro;
  ro.kw("read-only?", true);
  // Four different reasons for refusing changes: how the connection was opened, a query as the
  // source, a view, and a table without the rowid. Reading still works in each case; the query,
  // for instance, gives 30 * 2 = 60 for cy first, because it sorts by falling score.
  const Case cases[] = {
      {"read-only connection", open_table(path, "people", std::move(ro)), "1|ann|a|10,2|bob|b|20,3|cy|c|30"},
      {"query", make_with<SqliteRecordSet>(std::move(query)), "cy|60,bob|40,ann|20"},
      {"view", open_table(path, "v"), "ann,bob,cy"},
      {"table without rowid", open_table(path, "w"), "p|1,q|2"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.set->may_be_modified());
    std::string joined;
    for (auto& row : rows_of(*c.set)) joined += (joined.empty() ? "" : ",") + row;
    EXPECT_EQ(joined, c.rows);
    // In the first case column 0 is the int id, for which "new" is also a wrong value. Expecting
    // DataNotModifiable means that the right to modify is checked before the value.
    EXPECT_THROW(c.set->get(0).set_at(0, "new"), DataNotModifiable);
    EXPECT_THROW(c.set->get(0).delete_(), DataNotModifiable);
    EXPECT_THROW(c.set->append({}), DataNotModifiable);
    EXPECT_FALSE(c.set->fields()[0].may_be_modified());
  }
  EXPECT_EQ(RawDb(path).rows("SELECT count(*) FROM people"), std::vector<std::string>{"3"});
}

TEST(SqliteRecordSet, WritesReachTheFileAndNothingElse) {
  std::string path = make_db("writes", kPeople);
  {
    // The set lives in this inner block so that it is gone before the file is opened again, and
    // the second set has to take its rows from the file.
    auto set = open_table(path, "people");
    set->get(1).set("name", "bea");
    set->get(2).set("score", 31);
    set->get(0).delete_();
    Ref<Record> dee = set->append({Any(), "dee", "d", 40});  // the key comes from the file
    EXPECT_TRUE(dee->get("id").equals(4));
    // Three values for four fields leave the score null. Index 0 places the record in this set
    // only; the file has no such order, so after reopening id 10 comes last.
    set->insert(0, {10, "al", "x"});
    EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"10|al|x|NULL", "2|bea|b|20", "3|cy|c|31", "4|dee|d|40"}));
    // A NUL inside a value is kept whole.
    set->get(3).set("name", String(std::u16string(u"d\0e", 3)));
    EXPECT_EQ(set->get(3).get("name").as_string().size(), 3u);
  }
  // Reopened, the file holds every change and only those, in rowid order.
  auto again = open_table(path, "people");
  EXPECT_EQ(rows_of(*again),
            (std::vector<std::string>{"2|bea|b|20", "3|cy|c|31", std::string("4|d\0e|d|40", 10), "10|al|x|NULL"}));
}

TEST(SqliteRecordSet, AConstraintFailureRaisesSqlitesMessageAndChangesNothing) {
  std::string path = make_db("constraint", kPeople);
  auto set = open_table(path, "people");
  EventLog log;
  log.attach(*set);
  EXPECT_EQ(raised([&] { set->get(1).set("code", "a"); }), "UNIQUE constraint failed: people.code");
  EXPECT_EQ(raised([&] { set->get(1).set("score", -5); }), "CHECK constraint failed: score >= 0");
  // The first value is the id, and 1 is already ann's key, so it is the primary key that refuses
  // this record.
  EXPECT_EQ(raised([&] { set->append({1, "twin"}); }), "UNIQUE constraint failed: people.id");
  // NOT NULL has become a rule of the field, so the set itself refuses the null with its own
  // message. The three failures before it carry SQLite's words.
  EXPECT_EQ(raised([&] { set->get(0).set("name", Any()); }), "The field 'name' may not be null.");
  EXPECT_TRUE(set->get(1).get("code").equals("b"));
  EXPECT_TRUE(set->get(1).get("score").equals(20));
  EXPECT_EQ(set->size(), 3u);
  EXPECT_TRUE(log.events.empty());
  // The file is read through a separate connection, so this compares what was really stored and
  // not the values the set holds.
  EXPECT_EQ(RawDb(path).rows("SELECT code, score FROM people WHERE id = 2"), std::vector<std::string>{"b|20"});
  set->get(1).set("code", "bb");  // the connection is fine afterwards
  EXPECT_EQ(RawDb(path).rows("SELECT code FROM people WHERE id = 2"), std::vector<std::string>{"bb"});
}

TEST(SqliteRecordSet, ABatchIsOneTransactionAndOneEvent) {
  std::string path = make_db("batch", kPeople);
  auto set = open_table(path, "people");
  EventLog log;
  log.attach(*set);
  // A second connection sees only committed data, which is how the test tells a write held in the
  // open transaction from one that has reached the file.
  RawDb other(path);
  set->set_batch_events(true);
  set->get(0).set("name", "anne");
  set->append({Any(), "dee"});
  set->get(1).delete_();
  // Nothing reaches the file before the batch ends.
  EXPECT_EQ(other.rows("SELECT group_concat(name) FROM people"), std::vector<std::string>{"ann,bob,cy"});
  set->set_batch_events(false);
  // Three changes were made in the batch, and the handlers hear one event for the whole set, with
  // index -1.
  EXPECT_EQ(log.events, std::vector<std::string>{"RecordSetChanged -1"});
  EXPECT_EQ(other.rows("SELECT group_concat(name) FROM people"), std::vector<std::string>{"anne,cy,dee"});
}

// A constraint refuses one write of a batch: that write raises and changes nothing, the others stay and
// are committed at the end, as writes a domain refuses would be.
TEST(SqliteRecordSet, AConstraintInsideABatchRefusesThatWriteOnly) {
  std::string path = make_db("batch-constraint", kPeople);
  auto set = open_table(path, "people");
  EventLog log;
  log.attach(*set);
  set->set_batch_events(true);
  set->get(0).set("name", "zed");
  set->append({Any(), "eve", "e", 50});
  // Code 'a' still belongs to record 1, which was only renamed. By default SQLite undoes just the
  // statement that breaks a constraint and keeps the transaction open, so the rename and eve
  // survive and the score below can still be written.
  EXPECT_EQ(raised([&] { set->get(1).set("code", "a"); }), "UNIQUE constraint failed: people.code");
  EXPECT_EQ(raised([&] { set->append({Any(), "fay", "a"}); }), "UNIQUE constraint failed: people.code");
  EXPECT_TRUE(set->get(1).get("code").equals("b"));
  set->get(2).set("score", 31);
  set->set_batch_events(false);
  std::vector<std::string> expected{"1|zed|a|10", "2|bob|b|20", "3|cy|c|31", "4|eve|e|50"};
  EXPECT_EQ(rows_of(*set), expected);
  EXPECT_EQ(RawDb(path).rows("SELECT * FROM people"), expected);
  EXPECT_EQ(log.events, std::vector<std::string>{"RecordSetChanged -1"});
}

// A failure that ends the transaction (here a constraint that rolls back) fails the whole batch: every
// change goes, the records and a view of them agree with the file again, later writes of the batch are
// refused with the same failure, and the end of the batch raises it.
TEST(SqliteRecordSet, AFailureThatEndsTheTransactionRollsTheBatchBack) {
  std::string schema = kPeople;
  // The 6 is the length of "UNIQUE", which occurs once in the schema. With ON CONFLICT ROLLBACK, a
  // duplicate code makes SQLite end the whole transaction instead of undoing a single statement.
  schema.replace(schema.find("UNIQUE"), 6, "UNIQUE ON CONFLICT ROLLBACK");
  std::string path = make_db("halfway", schema);
  auto set = open_table(path, "people");
  auto view = make<DisplayedRecords>();
  view->set_source(set);
  view->set_sort(make<FieldRecordSort>(std::vector<FieldOrder>{{"name", false}}));
  EventLog log;
  log.attach(*set);
  // bob is held by a Ref through the delete and the rollback, so that the test can ask at the end
  // whether the same object has returned to index 1.
  Ref<Record> bob(&set->get(1));
  std::vector<std::string> before = rows_of(*set);

  set->set_batch_events(true);
  set->get(0).set("name", "zed");
  Ref<Record> added = set->append({Any(), "eve", "e", 50});
  bob->delete_();
  EXPECT_EQ(view->size(), 3u);
  // With bob deleted, index 1 is cy. Taking code 'a' from record 1 ends the transaction, and the
  // set is back in its former state at once, before the batch is ended.
  EXPECT_EQ(raised([&] { set->get(1).set("code", "a"); }), "UNIQUE constraint failed: people.code");
  EXPECT_EQ(rows_of(*set), before);
  EXPECT_EQ(raised([&] { set->get(2).set("name", "cyd"); }), "UNIQUE constraint failed: people.code");
  EXPECT_EQ(raised([&] { set->append({Any(), "gil"}); }), "UNIQUE constraint failed: people.code");
  // Ending the batch raises the failure and still switches batching off. A caller that catches the
  // exception does not have to end it a second time.
  EXPECT_EQ(raised([&] { set->set_batch_events(false); }), "UNIQUE constraint failed: people.code");
  EXPECT_FALSE(set->batch_events());

  EXPECT_EQ(rows_of(*set), before);
  EXPECT_EQ(RawDb(path).rows("SELECT * FROM people"), before);
  EXPECT_EQ(log.events, std::vector<std::string>{"RecordSetChanged -1"});
  // eve's row was never committed, so the record that append returned now counts as deleted,
  // although nobody called delete_ on it.
  EXPECT_TRUE(added->deleted());
  EXPECT_FALSE(bob->deleted());  // the record object comes back with its row
  EXPECT_EQ(&set->get(1), bob.get());
  // The view sorts by falling name, hence cy, bob, ann. It has taken bob back and dropped eve
  // without being told to refresh.
  EXPECT_EQ(rows_of(*view), (std::vector<std::string>{"3|cy|c|30", "2|bob|b|20", "1|ann|a|10"}));

  // The next batch starts afresh and commits.
  set->set_batch_events(true);
  set->get(0).set("name", "ana");
  set->set_batch_events(false);
  EXPECT_EQ(RawDb(path).rows("SELECT name FROM people WHERE id = 1"), std::vector<std::string>{"ana"});
}

TEST(SqliteRecordSet, AFileLockedByAnotherConnection) {
  std::string path = make_db("locked", kPeople);
  auto set = open_table(path, "people");
  RawDb other(path);
  // BEGIN IMMEDIATE takes SQLite's write lock right away and holds it until ROLLBACK. Other
  // connections may still read, but a write by the set is refused.
  other.exec("BEGIN IMMEDIATE; UPDATE people SET score = 99 WHERE id = 3");
  EXPECT_EQ(raised([&] { set->get(0).set("name", "x"); }), "database is locked");
  EXPECT_EQ(raised([&] { set->append({Any(), "x"}); }), "database is locked");
  EXPECT_TRUE(set->get(0).get("name").equals("ann"));
  EXPECT_EQ(set->size(), 3u);
  other.exec("ROLLBACK");
  set->get(0).set("name", "x");
  EXPECT_EQ(other.rows("SELECT name FROM people WHERE id = 1"), std::vector<std::string>{"x"});

  // A reader that keeps its lock makes the commit at the end of a batch fail: the batch is rolled back.
  other.exec("BEGIN; SELECT count(*) FROM people");
  set->set_batch_events(true);
  set->get(1).set("name", "y");
  EXPECT_EQ(raised([&] { set->set_batch_events(false); }), "database is locked");
  EXPECT_FALSE(set->batch_events());
  other.exec("COMMIT");
  EXPECT_TRUE(set->get(1).get("name").equals("bob"));
  EXPECT_EQ(other.rows("SELECT name FROM people WHERE id = 2"), std::vector<std::string>{"bob"});

  // A batch that cannot begin fails as a whole: once the lock goes, its later writes are still refused
  // (they would land without the earlier ones), and its end says so.
  other.exec("BEGIN IMMEDIATE");
  set->set_batch_events(true);
  EXPECT_EQ(raised([&] { set->get(0).set("name", "p"); }), "database is locked");
  other.exec("ROLLBACK");
  // The other connection has let go by now, so this refusal comes from the state of the batch and
  // not from a lock. The same write succeeds below, once the batch is over.
  EXPECT_EQ(raised([&] { set->get(1).set("name", "q"); }), "database is locked");
  EXPECT_EQ(raised([&] { set->set_batch_events(false); }), "database is locked");
  EXPECT_EQ(other.rows("SELECT group_concat(name) FROM people"), std::vector<std::string>{"x,bob,cy"});
  set->get(1).set("name", "q");
  EXPECT_EQ(other.rows("SELECT name FROM people WHERE id = 2"), std::vector<std::string>{"q"});
}

TEST(SqliteRecordSet, ADiskThatFillsUp) {
  std::string path = make_db("full", kPeople);
  auto set = open_table(path, "people");
  // The limit belongs to a connection and is not stored in the file, so it has to be set on the
  // set's own connection.
  sqlite3_exec(set->connection(), "PRAGMA max_page_count = 4", nullptr, nullptr, nullptr);
  std::string big(3000, 'x');
  set->set_batch_events(true);
  std::string message = "(nothing raised)";
  // At SQLite's default page size of 4096 bytes, four pages hold 16384 bytes, while 20 names of
  // 3000 come to 60000, so the file fills up before the loop runs out. The loop stops at the first
  // message, because later writes would only repeat it.
  for (int i = 0; i < 20 && message == "(nothing raised)"; ++i) message = raised([&] { set->append({Any(), String(big)}); });
  EXPECT_EQ(message, "database or disk is full");
  EXPECT_EQ(raised([&] { set->set_batch_events(false); }), "database or disk is full");
  // The appends that succeeded before the disk was full are gone as well: the batch counts as a
  // whole.
  EXPECT_EQ(set->size(), 3u);
  EXPECT_EQ(RawDb(path).rows("SELECT count(*) FROM people"), std::vector<std::string>{"3"});
}

TEST(SqliteRecordSet, NamesAreCheckedAgainstTheSchema) {
  std::string path = make_db("names", std::string(kPeople) +
                                          "CREATE TABLE \"we\"\"ird; DROP TABLE people; --\"(\"select\" TEXT, \"a b\" INTEGER);"
                                          "INSERT INTO \"we\"\"ird; DROP TABLE people; --\" VALUES ('from', 1);");
  // The schema is saved here and compared at the end, so that a statement slipping through any of
  // the attempts below would show as a changed or missing table.
  std::string schema = RawDb(path).rows("SELECT group_concat(sql) FROM sqlite_schema")[0];
  for (const char* table : {"people; DROP TABLE people", "people\" --", "select", "sqlite_schema", "",
                            "people WHERE 1=0"}) {
    SCOPED_TRACE(table);
    EXPECT_THROW(open_table(path, table), DataException);
  }
  Args nul;
  // Eight characters: "people", a NUL and an x. Cut off at the NUL, the name would match a table
  // that exists, so the whole string has to be checked.
  nul.kw("database", String(path)).kw("table", String(std::u16string(u"people\0x", 8)));
  EXPECT_THROW(make_with<SqliteRecordSet>(std::move(nul)), DataException);
  // A name the schema really has works, however strange.
  auto weird = open_table(path, "we\"ird; DROP TABLE people; --");
  EXPECT_EQ(rows_of(*weird), std::vector<std::string>{"from|1"});
  // The column names are a keyword and a name with a space, so these writes work only if the set
  // quotes them in its SQL.
  weird->get(0).set("select", "where");
  weird->get(0).set("a b", 2);
  EXPECT_EQ(open_table(path, "we\"ird; DROP TABLE people; --")->get(0).get("select").as_string(), String("where"));

  // Fields must name columns.
  Args bad_field;
  bad_field.add(make<RecordField>("name\" FROM people; --"));
  EXPECT_THROW(open_table(path, "people", std::move(bad_field)), DataException);
  // New columns take plain names only.
  auto people = open_table(path, "people");
  for (const char* name : {"x\"; DROP TABLE people; --", "select", "a b", "1st", "rowid", "NAME"}) {
    SCOPED_TRACE(name);
    // Besides names with quotes or spaces, this refuses a keyword, a leading digit, SQLite's own
    // name for the row key, and NAME, which differs from an existing column only in case.
    EXPECT_THROW(people->add_field(make<RecordField>(name)), DataException);
  }
  EXPECT_THROW(people->add_field(make<RecordField>(String(std::u16string(u"n\0", 2)))), DataException);
  EXPECT_EQ(people->fields().size(), 4u);

  // A query is one statement that only reads.
  for (const char* sql : {"SELECT 1; DROP TABLE people", "DELETE FROM people", "BEGIN", "", "-- nothing",
                          "UPDATE people SET name = 'x' RETURNING name"}) {
    SCOPED_TRACE(sql);
    Args q;
    q.kw("database", String(path)).kw("query", sql);
    // It is not enough that a statement returns rows: UPDATE with RETURNING does so and still
    // writes. A second statement, a BEGIN and text without any statement are refused too.
    EXPECT_THROW(make_with<SqliteRecordSet>(std::move(q)), DataException);
  }
  EXPECT_EQ(RawDb(path).rows("SELECT group_concat(sql) FROM sqlite_schema")[0], schema);
  EXPECT_EQ(RawDb(path).rows("SELECT group_concat(name) FROM people"), std::vector<std::string>{"ann,bob,cy"});
}

TEST(SqliteRecordSet, FilesThatAreNoDatabase) {
  std::string garbage = orvo::test::sqlite_test_dir() + "/garbage.db";
  // The stream is a temporary, so it is flushed and closed at the end of this line, before the set
  // opens the file.
  std::ofstream(garbage) << std::string(4096, 'G');
  EXPECT_EQ(raised([&] { open_table(garbage); }), "file is not a database");
  // rfind with position 0 tests whether the message begins with this text; what follows it is left
  // open.
  EXPECT_EQ(raised([&] { open_table(orvo::test::sqlite_test_dir() + "/missing.db"); }).rfind("Cannot open the database", 0),
            0u);
  Args none;
  none.kw("database", ":memory:");
  EXPECT_EQ(raised([&] { make_with<SqliteRecordSet>(std::move(none)); }),
            "An SQLite record set needs either a table or a query.");
}

// Far more rows than the set keeps values of: every record reads right in any order, a held record stays
// the same object, and a sorted and filtered view over the set is right.
TEST(SqliteRecordSet, PagesOfRecords) {
  const int n = 5000;
  std::string sql = "CREATE TABLE big(id INTEGER PRIMARY KEY, v INTEGER, s TEXT); BEGIN;";
  // 7919 shares no factor with 5000, so the values of v are all different, and the check of the
  // sorted view below can ask for strictly rising ones. The largest product, 5000 * 7919, still
  // fits an int.
  for (int i = 1; i <= n; ++i)
    sql += "INSERT INTO big VALUES (" + std::to_string(i) + ", " + std::to_string((i * 7919) % n) + ", 's" +
           std::to_string(i) + "');";
  sql += "DELETE FROM big WHERE id % 10 = 0; COMMIT;";  // gaps in the keys
  std::string path = make_db("pages", sql);
  Args small;
  small.kw("cache-size", 1);
  auto set = open_table(path, "big", std::move(small));
  ASSERT_EQ(set->size(), 4500u);
  // Every tenth id is missing, so one id is skipped after each nine records: index 8 has id 9,
  // index 9 has 9 + 1 + 1 = 11, and index 4499 has 4499 + 499 + 1 = 4999.
  auto id_at = [](std::size_t i) { return static_cast<int>(i + i / 9 + 1); };
  Ref<Record> held(&set->get(7));
  // The indexes jump between both ends and the middle, so a set that could only read forward would
  // fail. The loop after it covers all records in order.
  for (std::size_t i : {0u, 4499u, 2250u, 1u, 4000u, 17u, 3333u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(set->get(static_cast<std::ptrdiff_t>(i)).get("id").equals(id_at(i)));
    EXPECT_EQ(set->get(static_cast<std::ptrdiff_t>(i)).get("s").as_string(), String("s" + std::to_string(id_at(i))));
  }
  for (std::size_t i = 0; i < set->size(); ++i) ASSERT_TRUE(set->get(static_cast<std::ptrdiff_t>(i)).get("id").equals(id_at(i)));
  // After the full pass, index 7 must still give the same object, since a caller may hold it,
  // whatever has happened to its values in between.
  EXPECT_EQ(&set->get(7), held.get());
  EXPECT_TRUE(held->get("id").equals(8));

  auto view = make<DisplayedRecords>();
  view->set_source(set);
  view->set_filter(make<RecordFilter>([](const Record& r) { return r.get("v").as_int() % 2 == 0; }));
  view->set_sort(make<FieldRecordSort>(std::vector<FieldOrder>{{"v", true}}));
  int last = -1;
  for (auto& r : *view) {
    int v = r.get("v").as_int();
    ASSERT_EQ(v % 2, 0);
    ASSERT_GT(v, last);
    last = v;
  }
  // An edit through the view reaches the file; an insertion in the middle shifts the records after it.
  view->get(0).set("s", "first");
  set->insert(100, {Any(), 1, "mid"});
  EXPECT_EQ(set->get(100).get("s").as_string(), String("mid"));
  // The record formerly at 100 is now at 101 and keeps its id, 100 + 11 + 1 = 112.
  EXPECT_TRUE(set->get(101).get("id").equals(id_at(100)));
  EXPECT_EQ(RawDb(path).rows("SELECT count(*) FROM big WHERE s IN ('first', 'mid')"), std::vector<std::string>{"2"});
}

TEST(SqliteRecordSet, ReloadFollowsOtherConnections) {
  std::string path = make_db("reload", kPeople);
  auto set = open_table(path, "people");
  Ref<Record> ann(&set->get(0)), bob(&set->get(1));
  // This is more than a check: it makes the record read its name while the row exists, which the
  // last line of the test depends on.
  EXPECT_TRUE(bob->get("name").equals("bob"));
  RawDb other(path);
  other.exec("DELETE FROM people WHERE id = 2; INSERT INTO people(name) VALUES ('dee'); UPDATE people SET score = 11 WHERE id = 1");
  EventLog log;
  log.attach(*set);
  set->reload();
  EXPECT_EQ(log.events, std::vector<std::string>{"RecordSetChanged -1"});
  // The new row gets id 4, one more than the highest key left, and nulls for the columns the
  // INSERT did not name.
  EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"1|ann|a|11", "3|cy|c|30", "4|dee|NULL|NULL"}));
  // Reload matches records to rows by key: ann is the same object as before, now with the score
  // 11.
  EXPECT_EQ(&set->get(0), ann.get());
  EXPECT_TRUE(bob->deleted());
  EXPECT_TRUE(bob->get("name").equals("bob"));  // a deleted record keeps the values it had read
}

TEST(SqliteRecordSet, DeletingManyRecordsAtOnce) {
  std::string path = make_db("many", std::string(kPeople) +
                                         "CREATE TABLE keep(p INTEGER REFERENCES people(id));"
                                         "INSERT INTO keep VALUES (3);");
  auto set = open_table(path, "people");
  // SQLite leaves foreign keys unchecked unless a connection asks for it. Without this line cy
  // could be deleted although the table keep refers to id 3.
  sqlite3_exec(set->connection(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  set->append({Any(), "dee"});
  EventLog log;
  log.attach(*set);
  Ref<Record> ann(&set->get(0)), bob(&set->get(1)), cy(&set->get(2)), dee(&set->get(3));
  // The records are given in another order than they have in the set. The call sends one event for
  // the whole set instead of one with an index for each record.
  set->delete_records({dee, ann});
  EXPECT_EQ(log.events, std::vector<std::string>{"RecordSetChanged -1"});
  EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"2|bob|b|20", "3|cy|c|30"}));
  EXPECT_TRUE(ann->deleted());
  EXPECT_EQ(set->index_of(*cy), 1);
  // cy is still referred to: bob goes, cy stays, the failure passes.
  EXPECT_EQ(raised([&] { set->delete_records({bob, cy}); }), "FOREIGN KEY constraint failed");
  EXPECT_EQ(rows_of(*set), std::vector<std::string>{"3|cy|c|30"});
  EXPECT_EQ(RawDb(path).rows("SELECT id FROM people"), std::vector<std::string>{"3"});
}
