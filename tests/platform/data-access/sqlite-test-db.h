// Database files for the SQLite record-set tests, set up and inspected over connections of their own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orvo::test {

// A directory of this process's own, removed when the process ends.
inline const std::string& sqlite_test_dir() {
  struct Dir {
    std::string path;
    Dir() {
      std::string pattern = ::testing::TempDir() + "orvo-sqlite-XXXXXX";
      path = mkdtemp(pattern.data()) ? pattern : ::testing::TempDir();
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Dir dir;
  return dir.path;
}

// A raw connection to a file, for what the record set must not be trusted to show.
class RawDb {
public:
  explicit RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path;
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Answers SQLite's message on failure, "" on success.
  std::string try_exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return "";
    std::string message = err ? err : "error";
    sqlite3_free(err);
    return message;
  }
  void exec(const std::string& sql) {
    std::string err = try_exec(sql);
    EXPECT_EQ(err, "") << sql;
  }
  // Each row's values as text, "NULL" for null, joined by '|'.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << ": " << sql;
      return out;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        if (i) row += '|';
        if (sqlite3_column_type(s, i) == SQLITE_NULL) {
          row += "NULL";
        } else {
          auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          row.append(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        }
      }
      out.push_back(row);
    }
    sqlite3_finalize(s);
    return out;
  }
  sqlite3* handle() const { return db_; }

private:
  sqlite3* db_ = nullptr;
};

// A new file in the test directory, made from the SQL given.
inline std::string make_db(const std::string& name, const std::string& sql) {
  std::string path = sqlite_test_dir() + "/" + name + ".db";
  std::filesystem::remove(path);
  RawDb(path).exec(sql);
  return path;
}

}  // namespace orvo::test
