/*
 * Gives tests a private folder, a dispatcher working on a data folder inside it, and direct file
 * and SQLite access that bypasses the dispatcher. Commands are packed into a Request and come back
 * as an Outcome; must() builds on call() and turns an error reply into a test failure. The SQL
 * helpers open and close their own connection on each call, so they share no state with the
 * dispatcher.
 */
#include "test_support.h"

#include <sqlite3.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ambarlis::testing {

TempDir::TempDir() {
  std::random_device device;
  path_ = fs::temp_directory_path() / ("ambarlis-test-" + std::to_string(device()) + "-" +
                                       std::to_string(device()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restores owner rights first, since a folder without them could not be emptied. The error_code
  // overloads keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

// temp_ is declared before data_dir_, so it is ready here; dispatcher_ is declared last and is
// destroyed before the folder is removed.
CommandTest::CommandTest() : data_dir_(temp_ / "data") { restart(); }

void CommandTest::restart(std::vector<std::string> args) {
  // The new dispatcher is built before the old one is destroyed, so both briefly exist over the
  // same data folder.
  dispatcher_ = std::make_unique<Dispatcher>(StartupContext{data_dir_, std::move(args)});
}

Outcome CommandTest::call(const std::string& command, nlohmann::json args) {
  Request request;
  request.command = command;
  request.args = std::move(args);
  return {dispatcher_->dispatch(request)};
}

Outcome CommandTest::call_raw(const std::string& command, const std::string& body,
                              std::map<std::string, std::string> headers) {
  Request request;
  request.command = command;
  request.body = Request::Body::raw;
  request.raw = body;
  request.headers = std::move(headers);
  return {dispatcher_->dispatch(request)};
}

nlohmann::json CommandTest::must(const std::string& command, nlohmann::json args) {
  Outcome outcome = call(command, std::move(args));
  // Does not stop the test: the caller goes on with a null JSON value, as it does for a successful
  // reply of another kind.
  if (!outcome.ok()) ADD_FAILURE() << command << " failed: " << outcome.message();
  return outcome.ok() && outcome.reply.kind == Reply::Kind::json ? outcome.json() : nlohmann::json();
}

void sql(const fs::path& file, const std::string& statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open failed");
  char* error = nullptr;
  int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
  // Copied before sqlite3_free releases the text; error stays null on success.
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

std::string sql_value(const fs::path& file, const std::string& query) {
  sqlite3* db = nullptr;
  // Read-only mode makes a missing file an error instead of creating it.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    throw std::runtime_error("open failed");
  }
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  // A failed prepare, no row and a NULL column all give an empty string.
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
    value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace ambarlis::testing
