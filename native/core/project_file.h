// One project file: an SQLite database used as a container with three tables
// (meta, kv, blobs). Guarantees:
//  1. A file is accepted only by the "format" row of its meta table; sibling
//     editions and newer formats are refused with a message that says why.
//  2. The file is kept in rollback-journal mode with full sync, so a closed
//     project is exactly one file and a committed write survives a crash.
//  3. save-as never writes the target in place: the copy goes to a temporary
//     file beside it, which is renamed over the target only when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "project_error.h"
#include "sqlite_db.h"

namespace ambarlis {

inline constexpr std::int64_t application_id = 1095582291;  // "AMBS"
inline constexpr int user_version = 1;
inline constexpr const char* format_name = "ambarlis-sda-project";
inline constexpr const char* format_version = "1";
inline constexpr const char* project_extension = "ambarlissda";

struct ProjectInfo {
  std::string path;
  std::string title;
  bool untitled = false;
  std::int64_t created = 0;
  std::int64_t updated = 0;
  std::string app_version;
  std::int64_t entries = 0;

  // Members in the fixed order the page relies on.
  nlohmann::ordered_json to_json() const;
};

class Project {
 public:
  Project(std::filesystem::path path, bool untitled, std::unique_ptr<Connection> connection);

  const std::filesystem::path& path() const { return path_; }
  bool untitled() const { return untitled_; }
  Connection& db() { return *db_; }

 private:
  std::filesystem::path path_;
  bool untitled_;
  std::unique_ptr<Connection> db_;
};

// Milliseconds since 1970-01-01 UTC; 0 for a clock before the epoch.
std::int64_t now_ms();

// A new, untitled project at `path`. Refuses a path that already holds a database with tables.
std::unique_ptr<Project> create_project(const std::filesystem::path& path);

// Opens and validates an existing project file.
std::unique_ptr<Project> open_project(const std::filesystem::path& path, bool untitled);

// Copies the open project to `target` (save as); returns the copy opened as a saved project.
std::unique_ptr<Project> copy_project_to(Project& project, const std::filesystem::path& target);

ProjectInfo project_info(Project& project);

// Sets meta.updated to now; call inside the caller's transaction.
void touch_updated(Project& project, std::int64_t now);

// Runs `work`, turning SQLite failures into the ProjectError the user reads.
template <typename Work>
auto with_project_errors(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const SqliteError& error) {
    throw ProjectError::from_sqlite(error.primary_code(), error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    throw ProjectError::file_system(error.code().message());
  }
}

}  // namespace ambarlis
