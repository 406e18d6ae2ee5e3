/*
 * Wraps SQLite calls so that a failure leaves as a SqliteError carrying the extended code and
 * message. A Connection opens the handle and lends it to its Statements, which bind, step and read
 * columns; cached statements come back through StatementUse, whose destructor resets them. The
 * handle must outlive each Statement made from it, and destructors here report no errors, since
 * throwing from them would end the program.
 */
#include "sqlite_db.h"

#include <sqlite3.h>

namespace ambarlis {

SqliteError::SqliteError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

void check_sqlite(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int code = db ? sqlite3_extended_errcode(db) : rc;
  // The connection's code is used only if it belongs to this failure. With rc 19 and 2067 on the
  // connection, both have low byte 19 and the more precise 2067 is kept; if the low bytes differ,
  // rc wins.
  if ((code & 0xff) != (rc & 0xff)) code = rc;
  throw SqliteError(code, text ? text : sqlite3_errstr(rc));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed, so the SQL view needs no terminator. Only the first statement in the
  // text is compiled.
  check_sqlite(db_, sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                       SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
  const char* data = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer may go away right
  // after this call.
  check_sqlite(db_, sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8));
  return *this;
}

Statement& Statement::bind_static(int index, std::string_view text) {
  // An empty view may have no data pointer, which SQLite would store as NULL.
  const char* data = text.data() ? text.data() : "";
  check_sqlite(db_, sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_STATIC,
                                        SQLITE_UTF8));
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  check_sqlite(db_, sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  // A zero-length blob must still be a blob, not NULL (the column is NOT NULL).
  if (bytes.empty()) {
    check_sqlite(db_, sqlite3_bind_zeroblob(stmt_, index, 0));
  } else {
    check_sqlite(db_, sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(),
                                          SQLITE_TRANSIENT));
  }
  return *this;
}

Statement& Statement::bind_null(int index) {
  check_sqlite(db_, sqlite3_bind_null(stmt_, index));
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  check_sqlite(db_, rc);
  return false;
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // The result is ignored because it only repeats the failure step() has already thrown. A reset
  // alone keeps the bindings, hence the second call, which also lets go of pointers set by
  // bind_static.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::column_text(int index) const {
  const auto* text = sqlite3_column_text(stmt_, index);
  // Asked after the text call, so the size counts the UTF-8 bytes, embedded zero bytes included.
  // NULL reads as an empty string; column_is_null tells the two apart.
  int size = sqlite3_column_bytes(stmt_, index);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

std::string_view Statement::column_text_view(int index) const {
  const auto* text = sqlite3_column_text(stmt_, index);
  int size = sqlite3_column_bytes(stmt_, index);
  return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string_view();
}

std::string Statement::column_blob(int index) const {
  const void* data = sqlite3_column_blob(stmt_, index);
  int size = sqlite3_column_bytes(stmt_, index);
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
              : std::string();
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

bool Statement::column_is_null(int index) const {
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

Connection::Connection(const std::filesystem::path& path, Mode mode) {
  // NOMUTEX leaves out SQLite's own locking, so two threads must not use one connection at once;
  // Session's lock sees to that for the open project.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (mode == Mode::read_write_create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    // SQLite usually hands back a handle even when opening fails. It must be closed here, after
    // the message is copied, because the destructor does not run when a constructor throws.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(code, message);
  }
}

Connection::~Connection() {
  cache_.clear();  // statements must be finalised before the connection closes
  sqlite3_close_v2(db_);
}

void Connection::exec(std::string_view sql) {
  std::string text(sql);
  char* error = nullptr;
  // sqlite3_exec needs a terminated string, which a view does not promise, hence the copy.
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw SqliteError(sqlite3_extended_errcode(db_), message);
  }
}

StatementUse Connection::cached(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it == cache_.end()) {
    // A failed prepare throws before anything is stored. The exact SQL text is the key, so two
    // overlapping uses of the same text would share one statement and disturb each other's rows.
    it = cache_.emplace(std::string(sql), std::make_unique<Statement>(db_, sql)).first;
  }
  return StatementUse(*it->second);
}

std::unique_ptr<Statement> Connection::prepare(std::string_view sql) {
  return std::make_unique<Statement>(db_, sql);
}

void Connection::set_busy_timeout(int milliseconds) {
  check_sqlite(db_, sqlite3_busy_timeout(db_, milliseconds));
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock now, so a busy database fails here and not halfway through the
  // work.
  connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  // Set only after COMMIT succeeds; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace ambarlis
