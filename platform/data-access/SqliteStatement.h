// Owners of an SQLite connection and of its prepared statements.
//
// Values only ever reach SQL as bound parameters. The SQL text a statement is prepared from is either
// constant or built from names the database's own schema answered, each quoted by quote_identifier; a
// statement text that holds more than one statement is refused, so nothing runs that was not asked for.
// Every failure raises DataException with SQLite's own message.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Any.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvo::sqlite {

// Raises DataException with the connection's last message ("database is locked", "UNIQUE constraint
// failed: t.id", ...).
[[noreturn]] void fail(sqlite3* db);

// A schema name as an SQL identifier: in double quotes, each double quote doubled.
std::string quote_identifier(const String& name);

class Connection {
public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }

  // Opens an existing database file (or ":memory:"); the path is a plain file name, never a URI.
  // busy_timeout_ms: how long a statement waits for another connection's lock before it fails.
  void open(const String& path, bool read_only, int busy_timeout_ms);
  void close();
  sqlite3* handle() const { return db_; }
  bool is_open() const { return db_ != nullptr; }
  // Runs constant SQL without parameters (BEGIN, COMMIT, ROLLBACK).
  void exec(const char* sql);
  // Whether a transaction is open on the connection (SQLite may end one by itself after some failures).
  bool in_transaction() const;

private:
  sqlite3* db_ = nullptr;
};

class Statement {
public:
  Statement() = default;
  // Prepares exactly one statement; raises DataException when sql is empty, holds a second statement or
  // does not compile.
  Statement(sqlite3* db, const std::string& sql, bool persistent = true);
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* handle() const { return stmt_; }

  // Parameters count from 1. Null, bool (0 or 1), the integer and floating kinds, characters and strings
  // bind as themselves; any other value raises DataException.
  Statement& bind(int i, const Any& v);
  Statement& bind_int64(int i, std::int64_t v);
  // True when a row is ready, false when the statement is done; raises DataException on failure (and
  // resets the statement, so that its locks go).
  bool step();
  void reset();

  int column_count() const;
  bool column_is_null(int i) const;
  std::int64_t column_int64(int i) const;
  // The value by its storage class: null, int (int64 when it does not fit), double, String; a blob as
  // the text of its bytes in hexadecimal.
  Any column(int i) const;
  String column_text(int i) const;
  // The storage class of the value at i: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or
  // SQLITE_NULL.
  int column_type(int i) const;

private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace orvo::sqlite
