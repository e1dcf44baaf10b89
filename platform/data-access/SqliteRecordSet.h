// SqliteRecordSet: a record set over a table or a query of an SQLite database file.
//
//   make<SqliteRecordSet>(kw("database", path), kw("table", name))     every column of the table
//   make<SqliteRecordSet>(kw("database", path), kw("query", sql))      the columns of a SELECT
//   further keywords: "read-only?" (false), "busy-timeout" (milliseconds, 1000), "cache-size" (records
//   whose values are kept, 65536); positional RecordFields stand for the columns of their names (a domain,
//   bounds, NOT NULL or a refusal of writes of the caller's own), and only those columns are shown.
//
// Names. A table or column name is looked up in the database's own schema (as a bound parameter) before
// it is used; SQL text only ever holds the schema's spelling of a name, quoted. A name the schema does not
// know raises DataException and nothing else runs. A query must be exactly one statement that only reads.
//
// Fields. Each column's declared type gives its domain by SQLite's affinity: INTEGER an int domain
// (BOOLEAN a bool domain), REAL and NUMERIC a double domain (a NUMERIC type naming a DATE or TIME a string
// domain), TEXT a string domain, BLOB or no type the any domain; blobs read as hexadecimal text and their
// columns are not written. NOT NULL makes the field not nullable; a generated column is not modifiable.
//
// Records. The set keeps each row's key (its rowid) in the set's order, and the values of at most
// `cache-size` records, read a page of neighbouring rows at a time while reads walk the set and one row
// at a time while they jump about it; a record object lives while someone
// holds it and the set keeps it at least until `cache-size` further records have been read. A table opens
// in rowid order. A record inserted at an index keeps that place until the set is reloaded.
//
// Writes go through at once, each call one INSERT, UPDATE or DELETE in a transaction of its own, and the
// record changes only when the database took the change; a refusal (a constraint, a lock held by another
// connection, a full disk) raises DataException with SQLite's message. While `batch-events?` is on, the
// writes share one transaction, committed when batching ends. A write that a constraint refuses raises
// and changes nothing, and the batch goes on without it (SQLite undoes just that statement), as a write
// the field's domain refuses would. Any other failure (a lock, a full disk, an I/O error, a constraint
// that ends the transaction) fails the whole batch: it is rolled back at once and the records return to
// what the file holds (one RecordSetChanged tells of it); every later write of the batch raises the same
// failure without touching the file, and the end of the batch raises it once more, so that a caller
// that went on past a failed write still hears that nothing of the batch was kept. The end of a batch
// also raises DataException when the commit fails, after rolling back in the same way.
//
// May not be modified: a read-only connection or file, a query (its rows have no key the set could write
// back through), a view, and a table without a rowid.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <unordered_set>

#include "platform/data-access/RecordSet.h"
#include "platform/data-access/SqliteStatement.h"

namespace orvo {

class SqliteRecordSet;

class SqliteRecord : public Record {
public:
  ~SqliteRecord() override;
  RecordSet* record_set() const override;
  bool deleted() const override { return index_ < 0; }
  Any get_at(int field_index) const override;
  void set_at(int field_index, const Any& value) override;
  void delete_() override;
  // The row's rowid (its position for a query).
  std::int64_t key() const { return key_; }

private:
  friend class SqliteRecordSet;
  SqliteRecordSet* set_ = nullptr;  // cleared by the set when it goes
  std::ptrdiff_t index_ = -1;
  std::int64_t key_ = 0;
  std::uint64_t generation_ = 0;           // of the latest cache entry that loaded the values
  std::unique_ptr<Any[]> values_;          // null while not loaded
  std::uint32_t value_count_ = 0;
  bool pinned_ = false;                    // deleted: the values stay, there is no row to read them from
};

class SqliteRecordSet : public RecordSet {
  ORVO_MADE_BY_MAKE(SqliteRecordSet)
  ~SqliteRecordSet() override;
  void init(Args& args) override;

  std::size_t size() const override { return slots_.size(); }
  Record& get(std::ptrdiff_t i) const override;
  const RecordFields& fields() const override { return *fields_; }
  int index_of(const Record& r) const override;
  bool may_be_modified() const override { return writable_; }

  void set_batch_events(bool v) override;
  Ref<Record> append(std::vector<Any> values) override;
  Ref<Record> insert(std::ptrdiff_t index, std::vector<Any> values) override;
  // A new field is a new column of the table (its name letters, digits and '_', not an SQL keyword); it
  // holds the field's initial value in every row. Its NOT NULL is kept by the set, not by the file.
  void add_field(Ref<RecordField> field) override;
  // Drops the field's column from the table.
  void remove_field(const String& name) override;
  // One DELETE per record in one transaction, and one RecordSetChanged. When a deletion fails, those
  // before it stay deleted (in a batch, the batch is rolled back as for any failed write) and the failure
  // passes.
  void delete_records(const std::vector<Ref<Record>>& records) override;
  // Reads the keys again: rows gone from the file are deleted records, new rows are new records.
  void reload() override;

  // The schema's name of the table (empty for a query).
  const String& table_name() const { return table_; }
  // The connection, for what this class does not wrap (pragmas, other tables).
  sqlite3* connection() const { return db_.handle(); }

private:
  friend class SqliteRecord;
  struct Slot {
    std::int64_t key;
    SqliteRecord* record;  // null while no object stands for the row
  };
  struct Column {
    String name;        // the schema's spelling
    bool writable = true;
    int position = 0;   // in the rows a page is read from
  };
  struct Insert {
    sqlite::Statement statement;
    std::vector<int> fields;  // the fields whose values it binds, in parameter order
  };
  struct CacheEntry {
    Ref<SqliteRecord> record;
    std::uint64_t generation;
  };
  // What a batch transaction returns to when it fails.
  struct Snapshot {
    std::vector<std::int64_t> keys;
    Ref<RecordFields> fields;
    std::vector<Column> columns;
    std::vector<Ref<SqliteRecord>> deleted;  // deleted during the transaction, revived by a rollback
  };

  void open_table(const String& name, std::vector<Ref<RecordField>> given);
  void open_query(const String& sql, std::vector<Ref<RecordField>> given);
  Ref<RecordField> mapped_field(const String& name, const String& declared_type, bool not_null, bool writable) const;
  void prepare_statements();
  std::vector<std::int64_t> read_keys();

  // The record object of slot i, made when there is none.
  Ref<SqliteRecord> record_at(std::size_t i) const;
  // Puts r in the cache (its values with it when with_values), evicting the oldest entries.
  void keep(SqliteRecord& r, bool with_values) const;
  void load(const SqliteRecord& r) const;
  void load_rows(std::size_t begin, std::size_t end) const;
  void load_query_rows(std::size_t begin, std::size_t end) const;
  void fill(SqliteRecord& r, const sqlite::Statement& s) const;
  Any read_value(const sqlite::Statement& s, int column, const RecordField& f) const;
  void drop_cached_values();

  void write(SqliteRecord& r, int field_index, const Any& value);
  void remove(SqliteRecord& r);
  std::vector<Any> complete(std::vector<Any> values) const;
  Insert& insert_statement(std::size_t given);
  void renumber_from(std::size_t i);
  // Reattaches the live records to keys (by key), deletes the ones left over and forgets every cached value.
  void rebind(const std::vector<std::int64_t>& keys, std::vector<Ref<SqliteRecord>> extra);

  // Writing: begin (a transaction of the call's own, or the batch's; raises a failed batch's failure),
  // finish (commit the call's own), abandon (inside the handler of the write's failure: roll back the
  // call's own, or fail the whole batch unless kept says the failure changed nothing and the transaction
  // is still open).
  void begin_write();
  void finish_write();
  void abandon_write(bool kept = false);
  void roll_back_batch();
  // Steps a writing statement; on failure, kept tells whether it was a constraint (SQLite undid the
  // statement alone).
  bool step_write(sqlite::Statement& s, bool& kept);
  void delete_row(std::int64_t key, bool& kept);

  sqlite::Connection db_;
  String table_;            // schema name; empty for a query
  String rowid_;            // the name that reaches the rowid ("rowid", "_rowid_" or "oid")
  bool keyed_ = false;      // rows are found by rowid (a table with one); else by position (a query)
  bool writable_ = false;
  bool read_only_ = false;  // the connection or the file
  std::string query_sql_;   // the text the rows of an unkeyed set are read with
  std::size_t cache_size_ = 65536;

  Ref<RecordFields> fields_;
  std::vector<Column> columns_;
  mutable std::vector<Slot> slots_;
  mutable std::deque<CacheEntry> cache_;
  mutable std::uint64_t generation_ = 0;
  mutable std::size_t last_read_ = SIZE_MAX;  // the index the last load was for
  std::unordered_set<SqliteRecord*> deleted_;  // deleted records still alive, which name this set

  mutable sqlite::Statement select_range_, select_one_, cursor_;
  mutable std::size_t cursor_at_ = 0;  // the row the query cursor reads next
  std::vector<sqlite::Statement> update_;  // per field
  sqlite::Statement delete_;
  std::map<std::size_t, Insert> insert_;  // by the number of values given

  bool batch_transaction_ = false;
  std::exception_ptr batch_failure_;  // what failed the batch, which is rolled back; null while it holds
  Snapshot snapshot_;
};

}  // namespace orvo
