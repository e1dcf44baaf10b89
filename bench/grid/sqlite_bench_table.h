// The table the SQLite grid benchmarks work on, and what they measure it with: a file of `rows` rows
// (id, a, b, name, score, note) whose values follow from the row id, the same table read into an
// in-memory record set, the process's peak resident memory and a lap timer.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data-access/MemoryRecordSet.h"
#include "platform/data-access/SqliteRecordSet.h"

namespace orvo::bench {

// Row id (1-based) -> its original values; a is a permutation of the ids, b decides the filter.
inline int a_of(int id) { return static_cast<int>((static_cast<std::uint64_t>(id) * 2654435761u) % 1000000007u); }
inline int b_of(int id) { return id % 100; }
inline std::string name_of(int id) { return "name" + std::to_string(id); }
inline double score_of(int id) { return (id % 1000) / 8.0; }
inline std::string note_of(int id) { return "note " + std::to_string((id * 31) % 9973); }

// A fresh temporary folder, named after `prefix`.
inline std::string make_temp_dir(const char* prefix) {
  std::string p = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  return std::string(mkdtemp(p.data()));
}

// Writes the table of `rows` rows into a new file at path, in one transaction.
inline void fill_table(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = DELETE; CREATE TABLE t(id INTEGER PRIMARY KEY, a INTEGER, b INTEGER, "
                   "name TEXT, score REAL, note TEXT); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &s, nullptr);
  for (int id = 1; id <= rows; ++id) {
    std::string name = name_of(id), note = note_of(id);
    sqlite3_bind_int(s, 1, id);
    sqlite3_bind_int(s, 2, a_of(id));
    sqlite3_bind_int(s, 3, b_of(id));
    sqlite3_bind_text(s, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 5, score_of(id));
    sqlite3_bind_text(s, 6, note.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

inline Ref<RecordSet> open_sqlite(const std::string& path) {
  return make<SqliteRecordSet>(kw("database", String(path)), kw("table", "t"));
}

// What an application without the SQLite set does: read every row into memory.
inline Ref<RecordSet> open_memory(const std::string& path) {
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()),
                                   make<RecordField>("a", make<StandardIntDomain>()),
                                   make<RecordField>("b", make<StandardIntDomain>()),
                                   make<RecordField>("name", make<StandardStringDomain>()),
                                   make<RecordField>("score", make<StandardDoubleDomain>()),
                                   make<RecordField>("note", make<StandardStringDomain>()));
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, a, b, name, score, note FROM t ORDER BY id", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    set->append({sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2),
                 String(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))), sqlite3_column_double(s, 4),
                 String(reinterpret_cast<const char*>(sqlite3_column_text(s, 5)))});
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return set;
}

// The process's peak resident memory (VmHWM) in MB.
inline double peak_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Stopwatch {
  std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
  double lap() {
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
  }
};

}  // namespace orvo::bench
