// The commands that create, open, save, close, read and write the project.
// Each runs its database work as one transaction under the session lock;
// opening work for new/open happens before the lock, so a failure there leaves
// the open project untouched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "session.h"

namespace ambarlis {

// Views into the caller's arguments, which outlive the command: a put of thousands
// of entries copies no text before SQLite reads it.
struct PutEntry {
  std::string_view ns;
  std::string_view key;
  std::optional<std::string_view> value;  // nothing = delete
};

using KeyValue = std::pair<std::string_view, std::string_view>;

class ProjectCommands {
 public:
  ProjectCommands(Session& session, std::filesystem::path data_dir)
      : session_(session), data_dir_(std::move(data_dir)) {}

  ProjectInfo project_new();
  ProjectInfo project_open(const std::string& path);
  ProjectInfo project_save_as(const std::string& path);
  void project_close(bool discard);
  std::optional<ProjectInfo> info();
  // The entries as JSON text: an array of {ns, key, value}.
  std::string entries_json(const std::string& prefix);
  void put(const std::vector<PutEntry>& entries);
  void replace_ns(const std::string& ns, const std::vector<KeyValue>& entries);
  void set_title(const std::string& title);
  // Nothing = delete the blob.
  void put_blob(const std::string& ns, const std::string& key,
                const std::optional<std::string>& data);
  std::string get_blob(const std::string& ns, const std::string& key);

 private:
  void install(std::unique_ptr<Project> project);

  Session& session_;
  std::filesystem::path data_dir_;
};

}  // namespace ambarlis
