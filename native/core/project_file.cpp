/*
 * Creates, opens, copies and describes project files, which are SQLite databases with meta, kv and
 * blobs tables. Creating refuses a database that already has tables; opening checks the format
 * before it touches settings or tables; copying fills a temporary file, renames it and opens the
 * result. These three return a Project that owns its connection. touch_updated opens no
 * transaction of its own, so callers place it before their commit.
 */
#include "project_file.h"

#include <charconv>
#include <chrono>
#include <optional>

#include <sqlite3.h>

#include "app_config.h"
#include "paths.h"

namespace fs = std::filesystem;

namespace ambarlis {
namespace {

// IF NOT EXISTS lets the same script build a new file and add tables absent from an opened one.
constexpr const char* create_tables_sql =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS kv(ns TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
    " updated INTEGER NOT NULL, PRIMARY KEY(ns, key)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS blobs(ns TEXT NOT NULL, key TEXT NOT NULL, data BLOB NOT NULL,"
    " updated INTEGER NOT NULL, PRIMARY KEY(ns, key));";

void apply_connection_settings(Connection& db) {
  db.set_busy_timeout(3000);
  db.exec("PRAGMA journal_mode=DELETE;");
  db.exec("PRAGMA synchronous=FULL;");
}

std::optional<std::string> read_meta(Connection& db, const char* key) {
  auto statement = db.cached("SELECT value FROM meta WHERE key=?1");
  statement->bind(1, std::string_view(key));
  if (!statement->step()) return std::nullopt;
  return statement->column_text(0);
}

// Signed 64-bit decimal with an optional sign; anything else is 0.
std::int64_t parse_int64(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  // from_chars does not accept a leading plus. "+42" gives 42, while "12x" stops before end and
  // gives 0, as does a number too large for 64 bits.
  if (*begin == '+') ++begin;
  std::int64_t value = 0;
  auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end) return 0;
  return value;
}

void create_parent_folder(const fs::path& path) {
  fs::path parent = path.parent_path();
  if (parent.empty()) return;
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) throw ProjectError::file_system(os_error_text(error));
}

void validate_format(Connection& db) {
  std::optional<std::string> format;
  try {
    auto statement = db.prepare("SELECT value FROM meta WHERE key='format'");
    if (statement->step()) format = statement->column_text(0);
  } catch (const SqliteError&) {
    // A database without a meta table fails in the query above, which means that it is some other
    // program's file.
    throw ProjectError::not_a_project();
  }
  if (!format) throw ProjectError::not_a_project();
  if (*format == "ambarlis-project") throw ProjectError::building_edition();
  if (*format == "ambarlis-bm-project") throw ProjectError::road_edition();
  if (*format != format_name) throw ProjectError::not_a_project();

  auto statement =
      db.prepare("SELECT CAST(value AS INTEGER), value FROM meta WHERE key='format_version'");
  // A stored "2" is refused; a missing row, or text that casts to 0, passes as not newer.
  if (statement->step() && statement->column_int(0) > 1) {
    throw ProjectError::newer_format(statement->column_text(1));
  }
}

}  // namespace

nlohmann::ordered_json ProjectInfo::to_json() const {
  nlohmann::ordered_json out;
  out["path"] = path;
  out["title"] = title;
  out["untitled"] = untitled;
  out["created"] = created;
  out["updated"] = updated;
  out["app_version"] = app_version;
  out["entries"] = entries;
  return out;
}

Project::Project(fs::path path, bool untitled, std::unique_ptr<Connection> connection)
    : path_(std::move(path)), untitled_(untitled), db_(std::move(connection)) {}

std::int64_t now_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // A clock set before 1970 gives 0 rather than a negative time.
  return ms < 0 ? 0 : ms;
}

std::unique_ptr<Project> create_project(const fs::path& path) {
  create_parent_folder(path);
  return with_project_errors([&] {
    auto db = std::make_unique<Connection>(path, Connection::Mode::read_write_create);
    apply_connection_settings(*db);
    auto count = db->prepare("SELECT count(*) FROM sqlite_master WHERE type='table'");
    count->step();
    // The create mode also opens an existing file, so a database that has tables is caught before
    // the schema and meta rows are written.
    if (count->column_int(0) > 0) throw ProjectError::destination_occupied();
    db->exec(create_tables_sql);
    db->exec("PRAGMA application_id=" + std::to_string(application_id) +
             "; PRAGMA user_version=" + std::to_string(user_version) + ";");
    const std::string now = std::to_string(now_ms());
    const std::pair<const char*, std::string> rows[] = {
        {"format", format_name}, {"format_version", format_version}, {"created", now},
        {"updated", now},        {"app_version", config::version},  {"title", ""},
    };
    Transaction transaction(*db);
    auto insert = db->prepare("INSERT INTO meta(key,value) VALUES(?1,?2)");
    for (const auto& [key, value] : rows) {
      insert->bind(1, std::string_view(key)).bind(2, value);
      insert->run();
      insert->reset();
    }
    transaction.commit();
    return std::make_unique<Project>(path, true, std::move(db));
  });
}

std::unique_ptr<Project> open_project(const fs::path& path, bool untitled) {
  std::error_code error;
  // A path that cannot be examined also ends here, since exists returns false on error.
  if (!fs::exists(path, error)) throw ProjectError::file_not_found(path.string());
  return with_project_errors([&] {
    std::unique_ptr<Connection> db;
    try {
      db = std::make_unique<Connection>(path, Connection::Mode::read_write);
    } catch (const SqliteError& open_error) {
      if (open_error.primary_code() == SQLITE_NOTADB) throw ProjectError::not_a_project();
      throw;
    }
    // Must precede the next two calls, which can write to the file: a database that is not a
    // project is turned away before that.
    validate_format(*db);
    apply_connection_settings(*db);
    db->exec(create_tables_sql);
    return std::make_unique<Project>(path, untitled, std::move(db));
  });
}

std::unique_ptr<Project> copy_project_to(Project& project, const fs::path& target) {
  // Source and target are one file, so there is nothing to copy; it is reopened as a titled
  // project.
  if (same_file(project.path(), target)) return open_project(target, false);
  create_parent_folder(target);
  const fs::path temporary = with_extension(target, "ambarlis-tmp");
  std::error_code ignored;
  fs::remove(temporary, ignored);

  with_project_errors([&] {
    // Scoped to this lambda so that the connection is closed before the file is synced and
    // renamed.
    Connection copy(temporary, Connection::Mode::read_write_create);
    // The temporary file is worthless until renamed, so it needs no journal and no
    // sync per step: it is synced once, whole, before the rename makes it the target.
    copy.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    sqlite3_backup* backup =
        sqlite3_backup_init(copy.handle(), "main", project.db().handle(), "main");
    if (!backup) check_sqlite(copy.handle(), sqlite3_errcode(copy.handle()));
    int rc;
    do {
      // Copies up to 100 pages a turn: a 250-page database takes turns of 100, 100 and 50.
      // SQLITE_OK means that pages remain; SQLITE_DONE or an error ends the loop.
      rc = sqlite3_backup_step(backup, 100);
    } while (rc == SQLITE_OK);
    // Frees the backup before a possible throw; rc still holds the last step's result.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw SqliteError(rc, sqlite3_errstr(rc));
  });

  // Synced before the rename, so the target name is not given to content that may still be
  // unwritten.
  std::error_code error = sync_file(temporary);
  if (!error) fs::rename(temporary, target, error);
  if (error) throw ProjectError::file_system(os_error_text(error));
  return open_project(target, false);
}

ProjectInfo project_info(Project& project) {
  return with_project_errors([&] {
    Connection& db = project.db();
    ProjectInfo info;
    info.path = project.path().string();
    info.untitled = project.untitled();
    info.title = read_meta(db, "title").value_or("");
    info.created = parse_int64(read_meta(db, "created"));
    info.updated = parse_int64(read_meta(db, "updated"));
    info.app_version = read_meta(db, "app_version").value_or("");
    auto count = db.cached("SELECT count(*) FROM kv");
    count->step();
    // Counts kv rows; blobs are not included.
    info.entries = count->column_int(0);
    return info;
  });
}

void touch_updated(Project& project, std::int64_t now) {
  // An UPDATE, so it changes nothing if the row is absent; create_project inserts it.
  auto statement = project.db().cached("UPDATE meta SET value=?1 WHERE key='updated'");
  statement->bind(1, std::to_string(now));
  statement->run();
}

}  // namespace ambarlis
