/*
 * Owns SQLite connections and prepared statements, and raises DataException when opening,
 * preparing, binding or stepping fails. A Connection is opened first and its handle goes to the
 * Statement constructor. A statement then takes its parameters through bind, is stepped until step
 * answers false, and has its columns read while a row is ready. Before it runs again with new
 * values it goes through reset. Parameters count from 1, but result columns count from 0, as in
 * SQLite.
 */
#include "platform/data-access/SqliteStatement.h"

#include <sqlite3.h>

#include <limits>

#include "platform/core/Message.h"
#include "platform/data-access/DataException.h"

namespace orvo::sqlite {

// Call it right after the failing call, since the next call on the connection may replace the
// message. A null db means SQLite could not even allocate the connection.
void fail(sqlite3* db) {
  // The message is data, never a format: it may hold a '%'.
  raise<DataException>("%1!s!", String(db ? sqlite3_errmsg(db) : "out of memory"));
}

// For example, a"b becomes "a""b". Going byte by byte is enough, because in UTF-8 the byte of a
// double quote does not occur inside a longer character.
std::string quote_identifier(const String& name) {
  std::string out = "\"";
  for (char c : name.to_utf8()) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// ---- Connection ----------------------------------------------------------------------------------------

void Connection::open(const String& path, bool read_only, int busy_timeout_ms) {
  close();
  std::string file = path.to_utf8();
  // c_str() is read up to its first NUL, so a longer name would open a different file from the one
  // asked for.
  if (file.find('\0') != std::string::npos) raise<DataException>("A database file name cannot hold a NUL character.");
  // There is no SQLITE_OPEN_CREATE, so a missing file is an error and not a new empty database.
  // With NOMUTEX, SQLite does not lock the connection itself: two threads must not use it at the
  // same time.
  int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // Take the message before the close, which frees the handle it belongs to. SQLite can hand out
    // a handle even when opening fails, and that handle still has to be closed.
    String message(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    raise<DataException>("Cannot open the database '%1!s!': %2!s!", path, message);
  }
  // Set after success, so a failed open leaves the connection closed.
  db_ = db;
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busy_timeout_ms);
}

void Connection::close() {
  // The v2 form accepts statements that are still alive: SQLite keeps the connection until the
  // last of them is finalized, so a Statement may be destroyed after its Connection.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
}

// SQLite turns autocommit off from BEGIN until the transaction ends, so 0 means one is open.
bool Connection::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

// ---- Statement -----------------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const std::string& sql, bool persistent) {
  const char* tail = nullptr;
  unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
  // On an error SQLite leaves stmt_ null, so raising from here leaks nothing.
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &stmt_, &tail) != SQLITE_OK) fail(db);
  // Blank or comment-only text prepares with SQLITE_OK but yields a null statement.
  if (!stmt_) raise<DataException>("The statement is empty.");
  // What follows the first statement may only be blanks and comments.
  sqlite3_stmt* next = nullptr;
  const char* end = sql.data() + sql.size();
  if (tail && tail < end) {
    // Let SQLite's own parser judge the rest: "SELECT 1; -- x" leaves next null and passes, while
    // "SELECT 1; SELECT 2" yields a second statement and is refused. A rest that does not compile
    // is refused too.
    int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
    bool more = rc != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    if (more) {
      // The destructor does not run for an object whose constructor raises, so the statement is
      // released here.
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      raise<DataException>("The statement text holds more than one statement.");
    }
  }
}

Statement::Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(o.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int i, const Any& v) {
  int rc = SQLITE_OK;
  const auto& p = v.payload();
  if (v.is_null()) {
    rc = sqlite3_bind_null(stmt_, i);
  } else if (auto b = std::get_if<bool>(&p)) {
    rc = sqlite3_bind_int64(stmt_, i, *b ? 1 : 0);
  } else if (auto n = std::get_if<std::int32_t>(&p)) {
    rc = sqlite3_bind_int64(stmt_, i, *n);
  } else if (auto l = std::get_if<std::int64_t>(&p)) {
    rc = sqlite3_bind_int64(stmt_, i, *l);
  } else if (auto f = std::get_if<float>(&p)) {
    rc = sqlite3_bind_double(stmt_, i, *f);
  } else if (auto d = std::get_if<double>(&p)) {
    rc = sqlite3_bind_double(stmt_, i, *d);
  } else if (v.holds<char16_t>() || v.holds<String>()) {
    // s ends with this branch, so SQLITE_TRANSIENT below makes SQLite take its own copy of the
    // text.
    String s = v.holds<String>() ? *v.get_if<String>() : String::from_char(*v.get_if<char16_t>());
    // With its length, so that a NUL inside the text is kept.
    rc = sqlite3_bind_text16(stmt_, i, s.u16().data(), static_cast<int>(s.size() * sizeof(char16_t)),
                             SQLITE_TRANSIENT);
  } else {
    raise<DataException>("A value of type %1!s! cannot be stored in the database.", v.type().name());
  }
  // Binding fails, for instance, when i is out of range or when the statement has been stepped and
  // not yet reset.
  if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt_));
  return *this;
}

Statement& Statement::bind_int64(int i, std::int64_t v) {
  if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) fail(sqlite3_db_handle(stmt_));
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = sqlite3_db_handle(stmt_);
  String message(sqlite3_errmsg(db));
  sqlite3_reset(stmt_);
  raise<DataException>("%1!s!", message);
}

// sqlite3_reset keeps the bound values, so without the second call a parameter left unbound would
// reuse the value of the previous run.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
bool Statement::column_is_null(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
std::int64_t Statement::column_int64(int i) const { return sqlite3_column_int64(stmt_, i); }
int Statement::column_type(int i) const { return sqlite3_column_type(stmt_, i); }

String Statement::column_text(int i) const {
  // The order matters: this call converts the value to UTF-16, and the next one then gives the
  // length of that form in bytes. A null value yields an empty String, so use column_is_null to
  // tell the two apart.
  auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, i));
  int bytes = sqlite3_column_bytes16(stmt_, i);
  if (!text) return String();
  return String(std::u16string(text, static_cast<std::size_t>(bytes) / sizeof(char16_t)));
}

Any Statement::column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: {
      std::int64_t v = sqlite3_column_int64(stmt_, i);
      // 2147483647 comes back as an int, 2147483648 as an int64.
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Any(static_cast<int>(v));
      return Any(v);
    }
    case SQLITE_FLOAT: return Any(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: return Any(column_text(i));
    case SQLITE_BLOB: {
      auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, i));
      int n = sqlite3_column_bytes(stmt_, i);
      static const char digits[] = "0123456789ABCDEF";
      std::string hex;
      hex.reserve(static_cast<std::size_t>(n) * 2);
      // High half first: the byte 0x4F gives "4F". For an empty blob SQLite may answer a null
      // pointer, but n is then 0 and the loop does not touch it.
      for (int k = 0; k < n; ++k) {
        hex += digits[bytes[k] >> 4];
        hex += digits[bytes[k] & 15];
      }
      return Any(String(hex));
    }
    default: return Any();
  }
}

}  // namespace orvo::sqlite
