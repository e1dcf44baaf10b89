/*
 * Serves the rows of an SQLite table, view or query as records, with one slot per row that holds a
 * key and, once asked for, a pointer to the row's record. Values are read on demand and dropped as
 * the cache fills. A table with a usable rowid is keyed by it and may be writable; other sources
 * are read by position. A write opens a transaction, runs its statement, finishes, and only then
 * updates slots and announces; a failure goes through abandon_write. In a batch the writes share
 * one transaction, with a snapshot to roll back to.
 */
#include "platform/data-access/SqliteRecordSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/core/Message.h"

namespace orvo {

namespace {

// Rows read together: one range query fills a page.
constexpr std::size_t kPage = 256;

bool same_name(const String& a, const String& b) {
  // SQLite's own comparison of names: ASCII letters without case.
  return sqlite3_stricmp(a.to_utf8().c_str(), b.to_utf8().c_str()) == 0;
}

bool contains(const std::string& upper, const char* part) { return upper.find(part) != std::string::npos; }

// A name a new column may have: letters, digits and '_', not starting with a digit, not an SQL keyword
// and not one of the rowid's names.
bool plain_column_name(const String& name) {
  std::string s = name.to_utf8();
  if (s.empty() || s.size() > 128 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  if (sqlite3_keyword_check(s.data(), static_cast<int>(s.size()))) return false;
  // A column with one of these names would hide the rowid by which the set's statements address
  // rows.
  for (const char* rowid : {"rowid", "_rowid_", "oid"})
    if (sqlite3_stricmp(s.c_str(), rowid) == 0) return false;
  return true;
}

// The declared type of a new column for a domain.
const char* declared_type_for(const Domain& d) {
  switch (d.value_type().kind()) {
    case TypeKind::int_:
    case TypeKind::int64: return " INTEGER";
    case TypeKind::float_:
    case TypeKind::double_: return " REAL";
    case TypeKind::string: return " TEXT";
    case TypeKind::bool_: return " BOOLEAN";
    default: return "";
  }
}

}  // namespace

// ---- SqliteRecord --------------------------------------------------------------------------------------

SqliteRecord::~SqliteRecord() {
  // Slots and the deleted set hold plain pointers, so a dying record takes itself out of whichever
  // one lists it. A record whose set has gone, or that was never put in one, has nothing to undo.
  if (!set_) return;
  if (index_ >= 0) {
    auto& slot = set_->slots_[static_cast<std::size_t>(index_)];
    if (slot.record == this) slot.record = nullptr;
  } else {
    set_->deleted_.erase(this);
  }
}

RecordSet* SqliteRecord::record_set() const { return set_; }

Any SqliteRecord::get_at(int field_index) const {
  // With a live set the index is checked against the set's present fields and missing values are
  // loaded; without one, only the values the record last held can be answered. A deleted record
  // has index_ -1 and is not loaded again, so it reads what it kept.
  if (set_) {
    auto n = static_cast<std::ptrdiff_t>(set_->fields_->size());
    if (field_index < 0 || field_index >= n) aref_out_of_bounds(field_index, n);
    if (!values_ && index_ >= 0) set_->load(*this);
  } else if (field_index < 0 || static_cast<std::uint32_t>(field_index) >= value_count_) {
    aref_out_of_bounds(field_index, value_count_);
  }
  // Fewer values than fields happens when a field was added after the record was deleted; the new
  // field then reads as null.
  if (!values_ || static_cast<std::uint32_t>(field_index) >= value_count_) return Any();
  return values_[static_cast<std::size_t>(field_index)];
}

void SqliteRecord::set_at(int field_index, const Any& value) {
  check_changeable();
  set_->write(*this, field_index, value);
}

void SqliteRecord::delete_() {
  check_changeable();
  set_->remove(*this);
}

// ---- opening -------------------------------------------------------------------------------------------

SqliteRecordSet::~SqliteRecordSet() {
  // Records may outlive the set through references held elsewhere. Their back pointers are cleared
  // here, before the members go, because a record's destructor would otherwise reach into slots_
  // or deleted_ while they are being destroyed.
  for (auto& s : slots_)
    if (s.record) { s.record->set_ = nullptr; s.record->index_ = -1; }
  for (auto* r : deleted_) r->set_ = nullptr;
  deleted_.clear();
  for (auto& r : snapshot_.deleted) r->set_ = nullptr;
  for (auto& e : cache_) e.record->set_ = nullptr;
}

void SqliteRecordSet::init(Args& args) {
  std::vector<Ref<RecordField>> given;
  for (auto& v : args.positional()) given.push_back(v.as_ref<RecordField>());
  args.positional().clear();
  auto database = args.take("database");
  auto table = args.take("table");
  auto query = args.take("query");
  read_only_ = args.take_or("read-only?", false).as_bool();
  int busy_timeout = args.take_or("busy-timeout", 1000).as_int();
  int cache_size = args.take_or("cache-size", 65536).as_int();
  RecordSet::init(args);
  if (!database || database->is_null()) raise<DataException>("An SQLite record set needs a database.");
  if (bool(table) == bool(query)) raise<DataException>("An SQLite record set needs either a table or a query.");
  if (cache_size < 1) raise<DataException>("The cache size must be positive.");
  // At least four pages are kept, so a cache size of 100 becomes 1024 and a page being read cannot
  // push out its own rows.
  cache_size_ = std::max<std::size_t>(static_cast<std::size_t>(cache_size), 4 * kPage);

  db_.open(database->as_string(), read_only_, busy_timeout);
  // A file can be read-only although writing was asked for. This must be known before open_table,
  // which derives writable_ from it.
  if (sqlite3_db_readonly(db_.handle(), "main") == 1) read_only_ = true;
  if (table) open_table(table->as_string(), std::move(given));
  else open_query(query->as_string(), std::move(given));
  prepare_statements();
  for (auto key : read_keys()) slots_.push_back({key, nullptr});
}

Ref<RecordField> SqliteRecordSet::mapped_field(const String& name, const String& declared_type, bool not_null,
                                               bool writable) const {
  std::string t = declared_type.to_utf8();
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
  Ref<Domain> domain;
  // The order of the tests decides, much as in SQLite's own affinity rules: FLOATING POINT
  // contains INT and becomes an integer field, VARCHAR(20) and DATETIME become strings, and
  // DECIMAL(10,2), which matches nothing, falls to double.
  if (contains(t, "INT")) domain = make<StandardIntDomain>();
  else if (contains(t, "CHAR") || contains(t, "CLOB") || contains(t, "TEXT")) domain = make<StandardStringDomain>();
  else if (contains(t, "BLOB") || t.empty()) {
    domain = make<StandardAnyDomain>();
    if (!t.empty()) writable = false;  // the bytes read as hexadecimal text, which must not go back
  } else if (contains(t, "REAL") || contains(t, "FLOA") || contains(t, "DOUB")) domain = make<StandardDoubleDomain>();
  else if (contains(t, "BOOL")) domain = make<StandardBoolDomain>();
  else if (contains(t, "DATE") || contains(t, "TIME")) domain = make<StandardStringDomain>();
  else domain = make<StandardDoubleDomain>();
  return make<RecordField>(name, domain, kw("nullable?", !not_null), kw("modifiable?", writable && writable_));
}

void SqliteRecordSet::open_table(const String& name, std::vector<Ref<RecordField>> given) {
  sqlite3* db = db_.handle();
  String type;
  bool without_rowid = false;
  {
    // SQLite's own tables are not data.
    sqlite::Statement s(db, "SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1 "
                            "COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    s.bind(1, name);
    if (!s.step()) raise<DataException>("The database has no table named '%1!s!'.", name);
    table_ = s.column_text(0);
    type = s.column_text(1);
    without_rowid = s.column_int64(2) != 0;
  }
  struct Info { String name, type; bool not_null; bool generated; };
  std::vector<Info> infos;
  {
    sqlite::Statement s(db, "SELECT name, type, \"notnull\", hidden FROM pragma_table_xinfo(?1, 'main')");
    s.bind(1, table_);
    while (s.step()) {
      auto hidden = s.column_int64(3);
      if (hidden == 1) continue;  // a virtual table's hidden column
      infos.push_back({s.column_text(0), s.column_text(1), s.column_int64(2) != 0, hidden >= 2});
    }
  }
  // A user column may take one of the rowid's three names, so the first one not taken is used. If
  // all three are taken, or the source is a view, a virtual table or a table WITHOUT ROWID, rowid_
  // stays empty and the set is read by position and cannot be written.
  if (type == String("table") && !without_rowid) {
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
      bool shadowed = std::any_of(infos.begin(), infos.end(), [&](const Info& i) { return same_name(i.name, candidate); });
      if (!shadowed) { rowid_ = String(candidate); break; }
    }
  }
  keyed_ = !rowid_.empty();
  writable_ = keyed_ && !read_only_;

  std::vector<Ref<RecordField>> fields;
  if (given.empty()) {
    for (auto& i : infos) {
      // columns_ and the fields are filled in step, so the same index finds a field and its column
      // throughout. The 0 is a placeholder until the read position is set.
      columns_.push_back({i.name, !i.generated, 0});
      fields.push_back(mapped_field(i.name, i.type, i.not_null, !i.generated));
    }
  } else {
    for (auto& f : given) {
      if (!f) raise<DataException>("A record set cannot take a null field.");
      auto it = std::find_if(infos.begin(), infos.end(), [&](const Info& i) { return same_name(i.name, f->name()); });
      if (it == infos.end()) raise<DataException>("The table '%1!s!' has no column named '%2!s!'.", table_, f->name());
      columns_.push_back({it->name, !it->generated, 0});
      fields.push_back(f);
    }
  }
  fields_ = make<RecordFields>(std::move(fields));
  if (!keyed_) {
    // A view or a table without a rowid: read by position, like a query.
    std::string sql = "SELECT ";
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      sql += (k ? ", " : "") + sqlite::quote_identifier(columns_[k].name);
      columns_[k].position = static_cast<int>(k);
    }
    if (columns_.empty()) sql += "NULL";
    sql += " FROM " + sqlite::quote_identifier(table_);
    query_sql_ = sql;
    cursor_ = sqlite::Statement(db, query_sql_);
  }
}

void SqliteRecordSet::open_query(const String& sql, std::vector<Ref<RecordField>> given) {
  sqlite3* db = db_.handle();
  if (sql.view().find(u'\0') != std::u16string_view::npos) raise<DataException>("A query cannot hold a NUL character.");
  sqlite::Statement s(db, sql.to_utf8());
  // Preparing runs nothing, so a writing statement is refused before it can have an effect. A
  // plain BEGIN passes this test in SQLite but answers no columns, and so fails the next one.
  if (!sqlite3_stmt_readonly(s.handle())) raise<DataException>("A query may only read the database.");
  int n = s.column_count();
  if (n == 0) raise<DataException>("The query answers no columns.");
  keyed_ = false;
  writable_ = false;
  std::vector<Ref<RecordField>> fields;
  auto column_name = [&](int i) { return String(sqlite3_column_name(s.handle(), i)); };
  if (given.empty()) {
    for (int i = 0; i < n; ++i) {
      const char* decl = sqlite3_column_decltype(s.handle(), i);
      int not_null = 0;
      const char* table = sqlite3_column_table_name(s.handle(), i);
      const char* origin = sqlite3_column_origin_name(s.handle(), i);
      const char* schema = sqlite3_column_database_name(s.handle(), i);
      // An expression such as count(*) has no origin column: the lookup is skipped, not_null stays
      // 0 and the field is nullable, and without a declared type it takes any value.
      if (table && origin && schema)
        sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &not_null, nullptr, nullptr);
      columns_.push_back({column_name(i), false, i});
      fields.push_back(mapped_field(column_name(i), String(decl ? decl : ""), not_null != 0, false));
    }
  } else {
    for (auto& f : given) {
      if (!f) raise<DataException>("A record set cannot take a null field.");
      int at = -1;
      for (int i = 0; i < n && at < 0; ++i)
        if (same_name(column_name(i), f->name())) at = i;
      if (at < 0) raise<DataException>("The query has no column named '%1!s!'.", f->name());
      columns_.push_back({column_name(at), false, at});
      fields.push_back(f);
    }
  }
  fields_ = make<RecordFields>(std::move(fields));
  query_sql_ = sql.to_utf8();
  cursor_ = std::move(s);
}

void SqliteRecordSet::prepare_statements() {
  // Cached statements name columns and go stale when the columns change, so this runs again after
  // a field is added, removed or restored by a rollback.
  update_.clear();
  insert_.clear();
  if (!keyed_) return;  // read through the cursor, whose columns open_table and open_query placed
  sqlite3* db = db_.handle();
  std::string table = sqlite::quote_identifier(table_);
  std::string rowid = sqlite::quote_identifier(rowid_);
  std::string columns;
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    columns += ", " + sqlite::quote_identifier(columns_[k].name);
    // Column 0 of each SELECT is the rowid, so field 0 is read from column 1.
    columns_[k].position = static_cast<int>(k) + 1;
  }
  std::string select = "SELECT " + rowid + columns + " FROM " + table + " WHERE ";
  select_range_ = sqlite::Statement(db, select + rowid + " BETWEEN ?1 AND ?2 ORDER BY " + rowid);
  select_one_ = sqlite::Statement(db, select + rowid + " = ?1");
  delete_ = sqlite::Statement(db, "DELETE FROM " + table + " WHERE " + rowid + " = ?1");
  for (auto& c : columns_) {
    std::string column = sqlite::quote_identifier(c.name);
    if (!c.writable) { update_.emplace_back(); continue; }  // a generated column takes no UPDATE
    // The rowid comes back because writing an INTEGER PRIMARY KEY column changes it: setting 5 to
    // 9 moves the row to rowid 9. The column comes back as SQLite stored it.
    update_.emplace_back(db, "UPDATE " + table + " SET " + column + " = ?1 WHERE " + rowid + " = ?2 RETURNING " +
                                 rowid + ", " + column);
  }
}

// Answers one key per row in the order of the slots: rowids ascending for a keyed table, else the
// positions 0, 1, 2 and so on, which takes a full run of the query to count its rows.
std::vector<std::int64_t> SqliteRecordSet::read_keys() {
  std::vector<std::int64_t> keys;
  if (keyed_) {
    std::string rowid = sqlite::quote_identifier(rowid_);
    sqlite::Statement s(db_.handle(), "SELECT " + rowid + " FROM " + sqlite::quote_identifier(table_) + " ORDER BY " + rowid,
                        false);
    while (s.step()) keys.push_back(s.column_int64(0));
  } else {
    cursor_.reset();
    cursor_at_ = 0;
    try {
      for (std::int64_t i = 0; cursor_.step(); ++i) keys.push_back(i);
    } catch (...) {
      cursor_.reset();
      throw;
    }
    cursor_.reset();
  }
  return keys;
}

// ---- reading -------------------------------------------------------------------------------------------

Record& SqliteRecordSet::get(std::ptrdiff_t i) const {
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(slots_.size()))
    aref_out_of_bounds(i, static_cast<std::ptrdiff_t>(slots_.size()));
  auto& slot = slots_[static_cast<std::size_t>(i)];
  if (slot.record) return *slot.record;
  Ref<SqliteRecord> r = record_at(static_cast<std::size_t>(i));
  // The cache takes a reference, since the slot's pointer owns nothing and the record would die
  // with r on return. The Record& answered is good for as long as the cache or another reference
  // holds the record.
  keep(*r, false);
  return *r;
}

int SqliteRecordSet::index_of(const Record& r) const {
  auto* s = dynamic_cast<const SqliteRecord*>(&r);
  return s && s->set_ == this ? static_cast<int>(s->index_) : -1;
}

Ref<SqliteRecord> SqliteRecordSet::record_at(std::size_t i) const {
  auto& slot = slots_[i];
  if (slot.record) return Ref<SqliteRecord>(slot.record);
  Ref<SqliteRecord> r = make<SqliteRecord>();
  r->set_ = const_cast<SqliteRecordSet*>(this);
  r->index_ = static_cast<std::ptrdiff_t>(i);
  r->key_ = slot.key;
  slot.record = r.get();
  return r;
}

void SqliteRecordSet::keep(SqliteRecord& r, bool with_values) const {
  cache_.push_back({Ref<SqliteRecord>(&r), ++generation_});
  if (with_values) r.generation_ = generation_;
  while (cache_.size() > cache_size_) {
    CacheEntry e = std::move(cache_.front());
    cache_.pop_front();
    // A record may have several entries; the one made when its values were read carries the same
    // generation as the record. If it entered as 7 without values and as 8 with them, the passing
    // of entry 7 leaves the values alone and that of entry 8 drops them. Pinned records are
    // deleted ones, whose values cannot be read again.
    if (e.record->generation_ == e.generation && !e.record->pinned_) {
      e.record->values_.reset();
      e.record->value_count_ = 0;
    }
  }
}

void SqliteRecordSet::load(const SqliteRecord& r) const {
  auto i = static_cast<std::size_t>(r.index_);
  // Reads that walk the records take their neighbours along, a page at a time; a read far from the last
  // one (a sorted or filtered view jumps about the set) takes its own row only.
  bool walking = last_read_ != SIZE_MAX && i + kPage >= last_read_ && i <= last_read_ + kPage;
  last_read_ = i;
  // Pages start at multiples of 256. In a large table a first read of record 300 takes one row;
  // reading 301 next counts as walking and fills 256 to 511. A query takes whole pages either way,
  // as its cursor must step through the rows from the start.
  std::size_t begin = i - i % kPage, end = std::min(slots_.size(), begin + kPage);
  if (!keyed_) load_query_rows(begin, end);
  else if (walking) load_rows(begin, end);
  else load_rows(i, i + 1);
  auto& rec = const_cast<SqliteRecord&>(r);
  if (!rec.values_) {
    // The row went from the file behind the set's back: it reads as nulls until the set is reloaded.
    rec.values_ = std::make_unique<Any[]>(fields_->size());
    rec.value_count_ = static_cast<std::uint32_t>(fields_->size());
    keep(rec, true);
  }
}

void SqliteRecordSet::fill(SqliteRecord& r, const sqlite::Statement& s) const {
  std::size_t n = fields_->size();
  r.values_ = std::make_unique<Any[]>(n);
  r.value_count_ = static_cast<std::uint32_t>(n);
  for (std::size_t k = 0; k < n; ++k) r.values_[k] = read_value(s, columns_[k].position, (*fields_)[k]);
}

Any SqliteRecordSet::read_value(const sqlite::Statement& s, int column, const RecordField& f) const {
  // SQLite types each value, not the column, so the stored type is matched with the field's. An
  // integer 1 reads as true in a boolean field, as 1.0 in a double field and as text in a string
  // field.
  TypeKind want = f.domain().value_type().kind();
  switch (s.column_type(column)) {
    case SQLITE_NULL: return Any();
    case SQLITE_INTEGER: {
      std::int64_t v = s.column_int64(column);
      if (want == TypeKind::bool_) return Any(v != 0);
      if (want == TypeKind::double_ || want == TypeKind::float_) return Any(static_cast<double>(v));
      if (want == TypeKind::string) return Any(s.column_text(column));
      if (want == TypeKind::int64) return Any(v);
      return s.column(column);
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(s.handle(), column);
      // A whole number within 32 bits becomes an int, so 3.0 reads as 3; 3.5 and 3e9 stay doubles
      // rather than lose anything.
      if (want == TypeKind::int_ && std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
          d <= std::numeric_limits<std::int32_t>::max())
        return Any(static_cast<int>(d));
      if (want == TypeKind::string) return Any(s.column_text(column));
      return Any(d);
    }
    default:
      // Text (or a blob) in a column of another type stays as it is: converting it would show something
      // the file does not hold.
      return s.column(column);
  }
}

void SqliteRecordSet::load_rows(std::size_t begin, std::size_t end) const {
  std::vector<std::size_t> wanted;
  for (std::size_t i = begin; i < end; ++i)
    if (!slots_[i].record || !slots_[i].record->values_) wanted.push_back(i);
  if (wanted.empty()) return;
  // Inserts at an index and changed rowids can leave keys out of order, and one step down rules
  // out the range query. Ascending keys from 10 to 265 span 255 and use it; 10 and 5000 do not.
  bool ascending = true;
  for (std::size_t k = 1; k < wanted.size() && ascending; ++k)
    ascending = slots_[wanted[k - 1]].key < slots_[wanted[k]].key;
  std::int64_t low = slots_[wanted.front()].key, high = slots_[wanted.back()].key;
  // A range read when the keys ascend and lie close together (the usual case: rowid order); point reads
  // otherwise, so that a page never reads far more rows than it shows.
  bool range = ascending && high - low < static_cast<std::int64_t>(4 * kPage);
  auto take = [&](std::size_t i, const sqlite::Statement& s) {
    Ref<SqliteRecord> r = record_at(i);
    fill(*r, s);
    keep(*r, true);
  };
  try {
    if (range) {
      select_range_.bind_int64(1, low).bind_int64(2, high);
      std::size_t k = 0;
      // Both sides ascend, so they are merged. With slots 4, 5, 7 and rows 4, 6, 7, row 4 fills
      // the first slot, row 6 passes slot 5 and matches none, and row 7 fills the last. Slot 5
      // stays without values; load gives it nulls if it was the record asked for.
      while (k < wanted.size() && select_range_.step()) {
        std::int64_t key = select_range_.column_int64(0);
        while (k < wanted.size() && slots_[wanted[k]].key < key) ++k;
        if (k < wanted.size() && slots_[wanted[k]].key == key) take(wanted[k++], select_range_);
      }
      select_range_.reset();
    } else {
      for (std::size_t i : wanted) {
        select_one_.bind_int64(1, slots_[i].key);
        if (select_one_.step()) take(i, select_one_);
        select_one_.reset();
      }
    }
  } catch (...) {
    select_range_.reset();
    select_one_.reset();
    throw;
  }
}

// The cursor only moves forward and is reset at the end of each call, so reading rows 256 to 511
// first steps over 256 rows. cursor_at_ counts the rows stepped; if the query now ends early, the
// loop stops and the remaining records stay unfilled.
void SqliteRecordSet::load_query_rows(std::size_t begin, std::size_t end) const {
  try {
    if (cursor_at_ > begin) {
      cursor_.reset();
      cursor_at_ = 0;
    }
    while (cursor_at_ < begin && cursor_.step()) ++cursor_at_;
    for (std::size_t i = begin; i < end && cursor_at_ == i && cursor_.step(); ++i, ++cursor_at_) {
      Ref<SqliteRecord> r = record_at(i);
      if (r->values_) continue;
      fill(*r, cursor_);
      keep(*r, true);
    }
  } catch (...) {
    cursor_.reset();
    cursor_at_ = 0;
    throw;
  }
  // Not left open between calls: an open read would hold the file's lock against other connections.
  cursor_.reset();
  cursor_at_ = 0;
}

void SqliteRecordSet::drop_cached_values() {
  for (auto& s : slots_)
    if (s.record) { s.record->values_.reset(); s.record->value_count_ = 0; s.record->pinned_ = false; }
  // Released last: a record that only the cache held goes, and clears its slot as it goes.
  std::deque<CacheEntry> old;
  old.swap(cache_);
}

// ---- writing -------------------------------------------------------------------------------------------

void SqliteRecordSet::begin_write() {
  // The first write of a batch opens the transaction and takes the snapshot, and later ones join
  // it. After a failure that rolled the batch back, each further write raises that failure again
  // until the batch is ended.
  if (batch_events()) {
    if (batch_failure_) std::rethrow_exception(batch_failure_);
    if (batch_transaction_) return;
    // IMMEDIATE takes the write lock at once, so a busy file is reported here and not halfway
    // through.
    db_.exec("BEGIN IMMEDIATE");
    snapshot_ = {};
    snapshot_.keys.reserve(slots_.size());
    for (auto& s : slots_) snapshot_.keys.push_back(s.key);
    snapshot_.fields = fields_;
    snapshot_.columns = columns_;
    batch_transaction_ = true;
    return;
  }
  db_.exec("BEGIN IMMEDIATE");
}

void SqliteRecordSet::finish_write() {
  if (!batch_transaction_) db_.exec("COMMIT");
}

// Must be called from a catch block, since it stores std::current_exception for a batch. kept says
// that only the one statement came to nothing. That is not enough alone: a constraint declared ON
// CONFLICT ROLLBACK ends the whole transaction, so in_transaction is asked as well.
void SqliteRecordSet::abandon_write(bool kept) {
  if (!batch_events()) {
    if (db_.in_transaction()) {
      try { db_.exec("ROLLBACK"); } catch (const DataException&) {}
    }
    return;
  }
  if (batch_failure_) return;  // the batch had failed before: this was its failure raised again
  // A constraint failure undoes its own statement and leaves the transaction open: the batch goes on
  // without that one write.
  if (kept && batch_transaction_ && db_.in_transaction()) return;
  batch_failure_ = std::current_exception();
  if (batch_transaction_) roll_back_batch();
}

bool SqliteRecordSet::step_write(sqlite::Statement& s, bool& kept) {
  try {
    return s.step();
  } catch (const DataException&) {
    // The low byte of an extended code is the primary one: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT. It is read at once, before another call on the
    // connection can replace it.
    kept = (sqlite3_extended_errcode(db_.handle()) & 0xff) == SQLITE_CONSTRAINT;
    throw;
  }
}

void SqliteRecordSet::roll_back_batch() {
  batch_transaction_ = false;
  if (db_.in_transaction()) {
    try { db_.exec("ROLLBACK"); } catch (const DataException&) {}
  }
  Snapshot s = std::move(snapshot_);
  snapshot_ = {};
  // add_field and remove_field make a new collection, so comparing the references shows whether
  // fields changed. The statements are prepared after the ROLLBACK because they may name columns
  // that exist again only then.
  if (s.fields != fields_) {
    fields_ = s.fields;
    columns_ = s.columns;
    prepare_statements();
  }
  rebind(s.keys, std::move(s.deleted));
  announce(make<RecordSetChanged>());
}

// Lays the slots out anew for the given keys while keeping record objects: a record whose key is
// still listed moves to its new index, and one whose key is not becomes deleted. For a query the
// keys are positions, so if 5 rows shrink to 3, the records at 3 and 4 become deleted.
void SqliteRecordSet::rebind(const std::vector<std::int64_t>& keys, std::vector<Ref<SqliteRecord>> extra) {
  std::unordered_map<std::int64_t, SqliteRecord*> by_key;
  by_key.reserve(slots_.size());
  std::vector<Ref<SqliteRecord>> held;  // none goes before the slots agree again
  for (auto& s : slots_) {
    if (!s.record) continue;
    held.emplace_back(s.record);
    by_key[s.key] = s.record;
    s.record->index_ = -1;
  }
  for (auto& r : extra) by_key[r->key_] = r.get();  // a record deleted meanwhile was the row's first
  slots_.clear();
  slots_.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SqliteRecord* r = nullptr;
    if (auto it = by_key.find(keys[i]); it != by_key.end()) {
      r = it->second;
      by_key.erase(it);
      r->index_ = static_cast<std::ptrdiff_t>(i);
      deleted_.erase(r);
    }
    slots_.push_back({keys[i], r});
  }
  for (auto& [key, r] : by_key) {
    r->index_ = -1;
    r->pinned_ = true;
    deleted_.insert(r);
  }
  drop_cached_values();
}

// Ending a batch commits before the handlers hear the summary, so they find the file as announced.
// If the batch failed earlier or COMMIT fails, everything is rolled back, batching still ends, and
// the failure is raised last.
void SqliteRecordSet::set_batch_events(bool v) {
  if (v == batch_events()) return;
  if (v) {
    batch_failure_ = nullptr;
  } else if (batch_failure_) {
    // Rolled back when it failed; its end tells of it.
    std::exception_ptr failure = std::exchange(batch_failure_, nullptr);
    RecordSet::set_batch_events(false);
    std::rethrow_exception(failure);
  } else if (batch_transaction_) {
    try {
      db_.exec("COMMIT");
      batch_transaction_ = false;
      snapshot_ = {};
    } catch (const DataException&) {
      roll_back_batch();
      RecordSet::set_batch_events(false);
      throw;
    }
  }
  RecordSet::set_batch_events(v);
}

void SqliteRecordSet::write(SqliteRecord& r, int field_index, const Any& value) {
  check_modifiable();
  const RecordField& f = fields_->get(field_index);
  auto fi = static_cast<std::size_t>(field_index);
  if (!f.may_be_modified() || !columns_[fi].writable)
    raise<DataNotModifiable>("The field '%1!s!' may not be modified.", f.name());
  Any v = checked_value(f, value);
  Ref<SqliteRecord> held(&r);
  if (!r.values_) load(r);
  const Any& old = r.values_[fi];
  if (old.type() == v.type() && old.equals(v)) return;  // not a change: nothing to write or announce
  sqlite::Statement& u = update_[fi];
  std::int64_t key = 0;
  Any stored;
  bool kept = false;  // the failure left the file and the transaction as they were
  try {
    begin_write();
    kept = true;  // a value that cannot be bound, or a row gone, changes nothing
    u.bind(1, v).bind_int64(2, r.key_);
    kept = false;
    if (!step_write(u, kept)) {
      kept = true;
      raise<DataException>("The record is no longer in the database.");
    }
    key = u.column_int64(0);
    // SQLite may convert a value on storing, so the record takes what came back. The statement is
    // reset before COMMIT, which SQLite refuses while a writing statement is unfinished.
    stored = read_value(u, 1, f);
    u.reset();
    finish_write();
  } catch (...) {
    // Reset before abandon_write, which may prepare the statements anew and so destroy the one u
    // refers to.
    u.reset();
    abandon_write(kept);
    throw;
  }
  if (!r.values_) load(r);  // a rolled-back batch could not have come here; the cache may have moved on
  // Memory follows the file only after success, so a refused write does not alter the value held
  // here. The slot's key moves with a changed rowid, but its place in the set stays.
  r.values_[fi] = std::move(stored);
  r.key_ = key;
  slots_[static_cast<std::size_t>(r.index_)].key = key;
  announce(make<RecordModified>(static_cast<int>(r.index_), held));
}

// One DELETE of the row keyed `key`; a row that is no longer there raises with the transaction kept.
void SqliteRecordSet::delete_row(std::int64_t key, bool& kept) {
  delete_.bind_int64(1, key);
  step_write(delete_, kept);
  bool gone = sqlite3_changes(db_.handle()) > 0;
  delete_.reset();
  if (!gone) {
    kept = true;
    raise<DataException>("The record is no longer in the database.");
  }
}

void SqliteRecordSet::remove(SqliteRecord& r) {
  check_modifiable();
  Ref<SqliteRecord> held(&r);
  // Read now, because a deleted record still answers its values and the row will be gone.
  if (!r.values_) load(r);
  bool kept = false;
  try {
    begin_write();
    delete_row(r.key_, kept);
    finish_write();
  } catch (...) {
    delete_.reset();
    abandon_write(kept);
    throw;
  }
  auto i = static_cast<std::size_t>(r.index_);
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
  r.index_ = -1;
  r.pinned_ = true;
  deleted_.insert(&r);
  // The snapshot's reference keeps the record alive, so a rollback can put the same object back.
  if (batch_transaction_) snapshot_.deleted.push_back(held);
  renumber_from(i);
  announce(make<RecordRemoved>(static_cast<int>(i), held));
}

void SqliteRecordSet::delete_records(const std::vector<Ref<Record>>& records) {
  if (records.empty()) return;
  check_modifiable();
  Ref<SqliteRecordSet> keep_set(this);
  std::vector<Ref<SqliteRecord>> doomed;
  for (auto& r : records) {
    auto* s = dynamic_cast<SqliteRecord*>(r.get());
    if (!s || s->set_ != this) raise<DataException>("The record belongs to another record set.");
    if (s->deleted()) raise<DataException>("The record has been deleted.");
    if (std::find(doomed.begin(), doomed.end(), s) == doomed.end()) doomed.emplace_back(s);
  }
  for (auto& r : doomed)
    if (!r->values_) load(*r);
  std::size_t done = 0;
  std::optional<DataException> failure;
  bool kept = false;
  begin_write();
  // Stops at the first failure, with done as the number already deleted. If the second of three
  // breaks a constraint, done is 1: that deletion is kept and announced, and the failure is raised
  // at the end.
  for (; done < doomed.size(); ++done) {
    try {
      delete_row(doomed[done]->key_, kept);
    } catch (const DataException& e) {
      delete_.reset();
      failure = e;
      break;
    }
  }
  // SQLite ended the transaction itself (nothing was deleted), or the batch cannot go on: all goes back.
  if (failure && (!db_.in_transaction() || (batch_transaction_ && !kept))) {
    try {
      // Thrown only to be caught again, since abandon_write stores the exception in flight.
      throw *failure;
    } catch (...) {
      abandon_write();
      throw;
    }
  }
  try {
    finish_write();
  } catch (...) {
    abandon_write();
    throw;
  }
  if (done > 0) {
    // Marking first and closing the gaps in one pass keeps each index_ valid while it is used:
    // removing B from A, B, C, D moves C and D down once and leaves 3 slots.
    std::vector<char> gone(slots_.size(), 0);
    for (std::size_t k = 0; k < done; ++k) {
      SqliteRecord& r = *doomed[k];
      gone[static_cast<std::size_t>(r.index_)] = 1;
      r.index_ = -1;
      r.pinned_ = true;
      deleted_.insert(&r);
      if (batch_transaction_) snapshot_.deleted.push_back(doomed[k]);
    }
    std::size_t to = 0;
    for (std::size_t from = 0; from < slots_.size(); ++from)
      if (!gone[from]) slots_[to++] = slots_[from];
    slots_.resize(to);
    renumber_from(0);
    announce(make<RecordSetChanged>());
  }
  if (failure) throw *failure;
}

void SqliteRecordSet::renumber_from(std::size_t i) {
  for (; i < slots_.size(); ++i)
    if (slots_[i].record) slots_[i].record->index_ = static_cast<std::ptrdiff_t>(i);
}

// Checks and converts every value before anything is written, so a refused value adds nothing.
std::vector<Any> SqliteRecordSet::complete(std::vector<Any> values) const {
  std::size_t n = fields_->size();
  if (values.size() > n) raise<DataException>("%1!d! values for %2!d! fields.", int(values.size()), int(n));
  for (std::size_t i = 0; i < n; ++i) {
    const RecordField& f = (*fields_)[i];
    if (i >= values.size()) { values.push_back(f.initial_value()); continue; }
    if (!values[i].is_null() && !columns_[i].writable)
      raise<DataNotModifiable>("The field '%1!s!' may not be modified.", f.name());
    values[i] = checked_value(f, std::move(values[i]));
  }
  return values;
}

// The columns named depend on how many values were given, so there is one statement per count.
// With fields a, b, c, one value given, b starting at 0 and c nullable, it inserts a and b as ?1
// and ?2 and leaves c to its default. prepare_statements empties the store when columns change.
SqliteRecordSet::Insert& SqliteRecordSet::insert_statement(std::size_t given) {
  auto it = insert_.find(given);
  if (it != insert_.end()) return it->second;
  Insert ins;
  std::string names, params;
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    // A value not given and null is left to the column's own default.
    if (!columns_[k].writable || (k >= given && (*fields_)[k].initial_value().is_null())) continue;
    ins.fields.push_back(static_cast<int>(k));
    names += (names.empty() ? "" : ", ") + sqlite::quote_identifier(columns_[k].name);
    params += (params.empty() ? "?" : ", ?") + std::to_string(ins.fields.size());
  }
  // The same layout as the SELECTs, rowid first, so fill can read either.
  std::string returning = " RETURNING " + sqlite::quote_identifier(rowid_);
  for (auto& c : columns_) returning += ", " + sqlite::quote_identifier(c.name);
  std::string table = sqlite::quote_identifier(table_);
  ins.statement = sqlite::Statement(db_.handle(), names.empty()
                                                       ? "INSERT INTO " + table + " DEFAULT VALUES" + returning
                                                       : "INSERT INTO " + table + " (" + names + ") VALUES (" + params + ")" + returning);
  return insert_.emplace(given, std::move(ins)).first->second;
}

Ref<Record> SqliteRecordSet::append(std::vector<Any> values) {
  return insert(static_cast<std::ptrdiff_t>(slots_.size()), std::move(values));
}

// The index places the record in this set only. Keys are read in rowid order, so a row inserted at
// 0 with key 11 stands first until reload puts it after the lower keys.
Ref<Record> SqliteRecordSet::insert(std::ptrdiff_t index, std::vector<Any> values) {
  check_modifiable();
  if (index < 0 || index > static_cast<std::ptrdiff_t>(slots_.size()))
    aref_out_of_bounds(index, static_cast<std::ptrdiff_t>(slots_.size()));
  // Taken before complete fills the list up, since insert_statement must know how many values came
  // from the caller.
  std::size_t given = values.size();
  values = complete(std::move(values));
  Insert& ins = insert_statement(std::min(given, fields_->size()));
  Ref<SqliteRecord> r = make<SqliteRecord>();
  bool kept = false;
  try {
    begin_write();
    kept = true;
    for (std::size_t p = 0; p < ins.fields.size(); ++p)
      ins.statement.bind(static_cast<int>(p) + 1, values[static_cast<std::size_t>(ins.fields[p])]);
    kept = false;
    if (!step_write(ins.statement, kept)) {
      kept = true;
      raise<DataException>("The database added no row.");
    }
    r->key_ = ins.statement.column_int64(0);
    fill(*r, ins.statement);
    ins.statement.reset();
    finish_write();
  } catch (...) {
    ins.statement.reset();
    abandon_write(kept);
    throw;
  }
  auto at = static_cast<std::size_t>(index);
  if (at > slots_.size()) at = slots_.size();  // a rolled-back batch cannot have shrunk it here, but be safe
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), Slot{r->key_, r.get()});
  // The record joins the set only now; had the write failed, it would have gone without touching
  // the slots.
  r->set_ = this;
  r->index_ = static_cast<std::ptrdiff_t>(at);
  renumber_from(at + 1);
  keep(*r, true);
  announce(make<RecordAdded>(static_cast<int>(at), Ref<Record>(r)));
  return r;
}

void SqliteRecordSet::add_field(Ref<RecordField> field) {
  check_modifiable();
  if (!field) raise<DataException>("A record set cannot take a null field.");
  const String& name = field->name();
  bool taken = fields_->find(name) >= 0;
  {
    sqlite::Statement s(db_.handle(), "SELECT name FROM pragma_table_xinfo(?1, 'main')");
    s.bind(1, table_);
    while (!taken && s.step()) taken = same_name(s.column_text(0), name);
  }
  if (taken) raise<DataException>("Two fields are named '%1!s!'.", name);
  if (!plain_column_name(name))
    raise<DataException>("'%1!s!' cannot name a new column: use letters, digits and '_', not an SQL keyword.", name);
  Any initial = field->initial_value();
  try {
    begin_write();
    sqlite::Statement(db_.handle(), "ALTER TABLE " + sqlite::quote_identifier(table_) + " ADD COLUMN " +
                                        sqlite::quote_identifier(name) + declared_type_for(field->domain()),
                      false)
        .step();
    // Existing rows get the initial value in the same transaction, so other connections do not see
    // the column half filled.
    if (!initial.is_null()) {
      sqlite::Statement fill(db_.handle(), "UPDATE " + sqlite::quote_identifier(table_) + " SET " +
                                               sqlite::quote_identifier(name) + " = ?1", false);
      fill.bind(1, initial).step();
    }
    finish_write();
  } catch (...) {
    abandon_write();
    throw;
  }
  std::vector<Ref<RecordField>> fields = fields_->vector();
  fields.push_back(field);
  // A new collection instead of a change in place: sorts and the batch snapshot tell field sets
  // apart by address.
  fields_ = make<RecordFields>(std::move(fields));
  columns_.push_back({name, true, 0});
  prepare_statements();
  drop_cached_values();
  announce(make<RecordFieldsChanged>());
}

void SqliteRecordSet::remove_field(const String& name) {
  check_modifiable();
  int i = fields_->find(name);
  if (i < 0) raise<DataException>("No field named '%1!s!'.", name);
  auto at = static_cast<std::size_t>(i);
  try {
    begin_write();
    sqlite::Statement(db_.handle(), "ALTER TABLE " + sqlite::quote_identifier(table_) + " DROP COLUMN " +
                                        sqlite::quote_identifier(columns_[at].name),
                      false)
        .step();
    finish_write();
  } catch (...) {
    abandon_write();
    throw;
  }
  std::vector<Ref<RecordField>> fields = fields_->vector();
  fields.erase(fields.begin() + i);
  fields_ = make<RecordFields>(std::move(fields));
  columns_.erase(columns_.begin() + i);
  prepare_statements();
  drop_cached_values();
  announce(make<RecordFieldsChanged>());
}

void SqliteRecordSet::reload() {
  // The keys are read first, so a failing read leaves the slots untouched.
  rebind(read_keys(), {});
  announce(make<RecordSetChanged>());
}

}  // namespace orvo
