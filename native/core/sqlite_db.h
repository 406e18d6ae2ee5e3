// RAII over the SQLite C API: a connection owns its cached prepared statements,
// a statement resets itself after each use, and a transaction rolls back in its
// destructor unless commit() succeeded. No SQLite handle has more than one owner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace ambarlis {

// A failed SQLite call: the primary result code plus SQLite's own message.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message);
  int code() const { return code_; }            // extended result code
  int primary_code() const { return code_ & 0xff; }

 private:
  int code_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binding starts at 1, as in SQL text.
  Statement& bind(int index, std::string_view text);
  // Binds without copying: `text` must stay alive until the statement is reset.
  Statement& bind_static(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind_null(int index);

  // Advances one row; false once done. Throws SqliteError on failure.
  bool step();
  // Runs to completion, ignoring rows.
  void run();
  // Clears bindings and rewinds; done automatically by Connection::cached users via ResetGuard.
  void reset();

  std::string column_text(int index) const;
  // Valid until the next step or reset.
  std::string_view column_text_view(int index) const;
  std::string column_blob(int index) const;
  std::int64_t column_int(int index) const;
  bool column_is_null(int index) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a cached statement when it goes out of scope, so the next user finds it clean.
class StatementUse {
 public:
  explicit StatementUse(Statement& statement) : statement_(statement) {}
  ~StatementUse() { statement_.reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  Statement* operator->() { return &statement_; }
  Statement& operator*() { return statement_; }

 private:
  Statement& statement_;
};

class Connection {
 public:
  enum class Mode { read_write, read_write_create };

  Connection(const std::filesystem::path& path, Mode mode);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  // A statement prepared once per connection and kept for reuse.
  StatementUse cached(std::string_view sql);
  // A one-off statement.
  std::unique_ptr<Statement> prepare(std::string_view sql);

  void set_busy_timeout(int milliseconds);
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// Throws SqliteError for a result code other than SQLITE_OK / ROW / DONE.
void check_sqlite(sqlite3* db, int rc);

}  // namespace ambarlis
