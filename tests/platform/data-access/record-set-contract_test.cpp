// The record-set contract (see record-set-contract.h), and its run against the in-memory record set.
#include "tests/platform/data-access/record-set-contract.h"

#include "platform/core/Core.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/Harness.h"

using namespace orvo;
using orvo::test::RecordSetContract;
using orvo::test::RecordSetFactory;


// Runs seven kinds of change, and for each checks that the handler and the view hear exactly one
// event, and that the handler already sees the new size.
TEST_P(RecordSetContract, EachChangeSendsOneEventAfterIt) {
  struct Case {
    const char* what;
    std::function<void(RecordSet&)> change;
    std::string cls;
    int index;
    std::size_t size_after;
  };
  // The index is the record's place in the set: an append to three records reports 3, and a delete
  // of s[1] reports 1, the place it had before it went. Changes that concern no single record,
  // such as those of fields and a reload, report -1.
  const Case cases[] = {
      {"write", [](RecordSet& s) { s[1].set("name", "bea"); }, "RecordModified", 1, 3},
      {"append", [](RecordSet& s) { s.append({4, "dee", 40, "d"}); }, "RecordAdded", 3, 4},
      {"insert", [](RecordSet& s) { s.insert(0, {0, "al", 0, "z"}); }, "RecordAdded", 0, 4},
      {"delete", [](RecordSet& s) { s[1].delete_(); }, "RecordRemoved", 1, 2},
      {"add field", [](RecordSet& s) { s.add_field(make<RecordField>("extra")); }, "RecordFieldsChanged", -1, 3},
      {"remove field", [](RecordSet& s) { s.remove_field("name"); }, "RecordFieldsChanged", -1, 3},
      {"reload", [](RecordSet& s) { s.reload(); }, "RecordSetChanged", -1, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // googletest has already called SetUp once for the test. Calling it again for each case gives
    // a new set of three records and empty logs, so that the sizes and indexes in the table do not
    // depend on the cases before.
    SetUp();
    c.change(*set);
    ASSERT_EQ(listener.handlers.size(), 1u);
    EXPECT_EQ(listener.handlers[0].cls, c.cls);
    EXPECT_EQ(listener.handlers[0].index, c.index);
    EXPECT_EQ(listener.handlers[0].size_seen, c.size_after);  // sent after the change
    ASSERT_EQ(listener.view.size(), 1u);
    EXPECT_EQ(listener.view[0].cls, c.cls);
  }
}

TEST_P(RecordSetContract, EventsCarryTheRecordAndTheNewValue) {
  Any seen;
  Record* rec = nullptr;
  // The handler is registered for one class of event and reads the record while it runs, so `seen`
  // shows that 99 is stored before the event goes out. It refers to locals of this test, so the
  // set must not change once the test body ends.
  set->on<RecordModified>([&](RecordModified& e) { rec = e.record(); seen = e.record()->get("score"); });
  set->get(2).set("score", 99);
  EXPECT_EQ(rec, &set->get(2));
  EXPECT_TRUE(seen.equals(99));

  // The Ref keeps the record alive after the set lets go of it, which the address comparison and
  // the calls on `removed` below rely on.
  Ref<Record> removed(&set->get(0));
  Record* heard = nullptr;
  set->on<RecordRemoved>([&](RecordRemoved& e) { heard = e.record(); });
  removed->delete_();
  EXPECT_EQ(heard, removed.get());
  EXPECT_TRUE(removed->deleted());
  EXPECT_EQ(set->index_of(*removed), -1);
  // This is bob, who was at index 1 and has moved up to 0.
  EXPECT_EQ(set->index_of(set->get(0)), 0);
}

TEST_P(RecordSetContract, NoAuxiliaryEvents) {
  std::size_t before = set->delivered_event_count();
  set->get(0).set("name", "anne");
  set->get(0).set("name", "anne");  // the same value again is no change
  set->get(0).set("score", 10);     // nor is the value it already has
  set->append({9, "z", 1, "q"});
  // Index 3 is the record just appended after the three from SetUp. With the first rename and the
  // append, this delete makes three events.
  set->get(3).delete_();
  EXPECT_EQ(listener.handlers.size(), 3u);
  EXPECT_EQ(listener.view.size(), 3u);
  // The listener hears nothing but RecordSetEvent, so the set's own count is compared as well: an
  // extra event of another class would show here.
  EXPECT_EQ(set->delivered_event_count() - before, 3u);
}

TEST_P(RecordSetContract, BatchingGivesOneNonIndexedEvent) {
  set->set_batch_events(true);
  // Batching is a switch and not a nesting count: two calls with true are ended by the one call
  // with false below.
  set->set_batch_events(true);
  set->get(0).set("name", "x");
  set->append({4, "d", 4, "d"});
  set->get(1).delete_();
  EXPECT_TRUE(listener.handlers.empty());
  // Views follow every change at once, so a deleted record never lingers in them.
  EXPECT_EQ(listener.view.size(), 3u);
  set->set_batch_events(false);
  ASSERT_EQ(listener.handlers.size(), 1u);
  EXPECT_EQ(listener.handlers[0].cls, "RecordSetChanged");
  EXPECT_EQ(listener.handlers[0].index, -1);
  // The append made the ids 1, 2, 3, 4, and the delete at index 1 took out 2.
  EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4}));

  listener.clear();
  set->set_batch_events(true);
  set->set_batch_events(false);  // nothing changed: nothing to tell
  EXPECT_TRUE(listener.handlers.empty());
}

TEST_P(RecordSetContract, ARefusedWriteLeavesTheRecordUnchanged) {
  struct Case { const char* field; Any value; const char* exception; };
  // 101 and -1 lie just outside the score's range of 0 to 100, and Any() is null, which "id" does
  // not accept. The expected names are exact classes, while the catch below takes them through
  // their common base DataException.
  const Case cases[] = {
      {"score", 101, "ValidationException"},
      {"score", -1, "ValidationException"},
      {"score", "ten", "ValidationException"},
      {"id", Any(), "ValidationException"},
      {"fixed", "new", "DataNotModifiable"},
      {"no-such-field", 1, "DataException"},
  };
  Record& r = set->get(1);
  for (auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string raised = "(nothing raised)";
    try {
      r.set(c.field, c.value);
    } catch (const DataException& e) {
      raised = e.class_name().to_utf8();
    }
    EXPECT_EQ(raised, c.exception);
  }
  EXPECT_TRUE(r.get("score").equals(20));
  EXPECT_TRUE(r.get("id").equals(2));
  EXPECT_TRUE(r.get("fixed").equals("b"));
  EXPECT_TRUE(listener.handlers.empty());
  EXPECT_TRUE(listener.view.empty());

  // A refused new record adds nothing.
  EXPECT_THROW(set->append({5, "e", 500, "e"}), ValidationException);
  EXPECT_EQ(set->size(), 3u);
  EXPECT_TRUE(listener.handlers.empty());
}

TEST_P(RecordSetContract, FieldsChangeAtRunTime) {
  set->add_field(make<RecordField>("rank", make<StandardIntDomain>(kw("default-value", 7)), kw("nullable?", false)));
  ASSERT_EQ(set->fields().size(), 5u);
  EXPECT_EQ(set->fields().find("rank"), 4);
  // A field that is not nullable needs a value in records that already exist, and they get it from
  // the domain's default, here 7.
  EXPECT_TRUE(set->get(2).get("rank").equals(7));
  set->get(2).set("rank", 8);
  EXPECT_TRUE(set->get(2).get("rank").equals(8));

  set->remove_field("name");
  EXPECT_EQ(set->fields().find("name"), -1);
  // "rank" moves from 4 to 3 when "name" leaves index 1. The reads of score and rank below check
  // that the values of a record move along with their fields.
  EXPECT_EQ(set->fields().find("rank"), 3);
  EXPECT_THROW(set->get(0).get("name"), DataException);
  EXPECT_TRUE(set->get(2).get("score").equals(30));
  EXPECT_TRUE(set->get(2).get("rank").equals(8));
  EXPECT_THROW(set->remove_field("name"), DataException);
  EXPECT_THROW(set->add_field(make<RecordField>("id")), DataException);  // one field per name
  EXPECT_EQ(set->fields().size(), 4u);
}

TEST_P(RecordSetContract, DeletingCollectedRecordsWhileIndexesShift) {
  set->append({4, "d", 4, "d"});
  // The Refs are collected by identity before anything is deleted: ids 1, 3 and 4 out of 1, 2, 3,
  // 4. Indexes collected here would be out of date after the first delete.
  std::vector<Ref<Record>> doomed{Ref<Record>(&set->get(0)), Ref<Record>(&set->get(2)), Ref<Record>(&set->get(3))};
  listener.clear();
  for (auto& r : doomed) r->delete_();
  EXPECT_EQ(ids(), (std::vector<int>{2}));
  std::vector<int> indexes;
  for (auto& h : listener.handlers) indexes.push_back(h.index);
  // Deleting id 1 reports 0 and leaves 2, 3, 4; id 3 is then at 1, and once it is gone id 4 is at
  // 1 too.
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 1}));
  EXPECT_THROW(doomed[0]->delete_(), DataException);
  EXPECT_THROW(doomed[0]->set("name", "x"), DataException);
}

// A deleted record outlives neither its set's name nor its set: once the set is gone it names none, and
// comparing it raises instead of reading the freed set.
TEST_P(RecordSetContract, ADeletedRecordForgetsTheSetWhenTheSetGoes) {
  Ref<Record> one(&set->get(0));
  std::vector<Ref<Record>> pair{Ref<Record>(&set->get(1)), Ref<Record>(&set->get(2))};
  // One record goes by its own delete_ and two go through delete_records, since both ways must
  // leave records that still know the set while it lives and forget it afterwards.
  one->delete_();
  set->delete_records(pair);
  EXPECT_EQ(one->record_set(), set.get());
  EXPECT_EQ(pair[1]->record_set(), set.get());
  listener.stop_observing_all();
  set = nullptr;
  for (Record* r : {one.get(), pair[0].get(), pair[1].get()}) {
    EXPECT_EQ(r->record_set(), nullptr);
    EXPECT_THROW(r->compare_at(0, 1), DataException);
    EXPECT_THROW(r->delete_(), DataException);
  }
}

TEST_P(RecordSetContract, FieldsAndRecordsCompareByTheFieldsDomain) {
  const RecordFields& f = set->fields();
  EXPECT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].name(), String("id"));
  EXPECT_FALSE(f[0].nullable());
  EXPECT_FALSE(f.get(3).may_be_modified());
  EXPECT_EQ(f.get_if_exists("nope"), nullptr);
  EXPECT_LT(set->get(0).compare("score", 20), 0);
  EXPECT_EQ(set->get(1).compare("score", 20), 0);
  EXPECT_GT(set->get(1).compare("name", Any()), 0);  // null first
  // The fields reached through a record are the set's own object and not a copy, so addresses are
  // compared.
  EXPECT_EQ(&set->get(1).record_set()->fields(), &f);
}

// ---- the in-memory record set --------------------------------------------------------------------------

namespace {
Ref<RecordSet> make_memory_set(std::vector<Ref<RecordField>> fields, std::vector<std::vector<Any>> rows) {
  // The fields are passed to the constructor as positional arguments and the rows are appended
  // afterwards, so each row passes the same checks as any append. SetUp attaches its listener
  // later, so these appends are not in its logs.
  Args args;
  for (auto& f : fields) args.add(f);
  auto set = make_with<MemoryRecordSet>(std::move(args));
  for (auto& r : rows) set->append(r);
  return set;
}
}  // namespace

// The lambda supplies the last part of each test's name. googletest accepts only letters, digits
// and underscores there, and the names must differ within one instantiation.
INSTANTIATE_TEST_SUITE_P(Memory, RecordSetContract, ::testing::Values(RecordSetFactory{"memory", make_memory_set}),
                         [](const auto& info) { return info.param.name; });
