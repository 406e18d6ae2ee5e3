/*
 * Gathers what the page needs at start-up and guards the recovery folder. app_startup marks which
 * recent files still exist, takes the open project's path from the session, and passes it to
 * collect_recovery, which opens the other recovery files to list or delete them. An open failure
 * there means the file is skipped, while recovery_discard lets its errors reach the caller.
 */
#include "startup.h"

#include <algorithm>
#include <cctype>

#include "app_config.h"
#include "paths.h"
#include "recent_list.h"
#include "user_error.h"

namespace fs = std::filesystem;

namespace ambarlis {
namespace {

bool ends_with_project_extension(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The name is already lower case, so "Bendung.AMBARLISSDA" matches as well.
  const std::string suffix = std::string(".") + project_extension;
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<ProjectInfo> read_recovery_file(const fs::path& file) {
  try {
    // The project is a local, so its connection is closed again before collect_recovery decides to
    // delete the file.
    auto project = open_project(file, true);
    return project_info(*project);
  } catch (const ProjectError&) {
    return std::nullopt;
  }
}

}  // namespace

fs::path recovery_folder(const fs::path& data_dir) {
  fs::path folder = data_dir / "belum-disimpan";
  fs::create_directories(folder);
  return folder;
}

bool in_recovery_folder(const fs::path& data_dir, const fs::path& path) {
  try {
    // Asking for the folder also creates it, so it exists by the time its canonical path is taken.
    auto folder = canonical_path(recovery_folder(data_dir));
    auto file = canonical_path(path);
    return folder && file && is_inside(*file, *folder);
  } catch (const fs::filesystem_error&) {
    return false;
  }
}

std::optional<std::string> find_open_path(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    std::error_code error;
    // The error_code overload turns an unreadable path into a plain no, and a folder with a
    // matching name is passed over.
    if (ends_with_project_extension(arg) && fs::is_regular_file(arg, error)) return arg;
  }
  return std::nullopt;
}

std::vector<ProjectInfo> collect_recovery(const fs::path& data_dir,
                                          const std::optional<fs::path>& open_path) {
  std::vector<ProjectInfo> found;
  fs::path folder;
  try {
    folder = recovery_folder(data_dir);
  } catch (const fs::filesystem_error&) {
    return found;
  }
  std::error_code error;
  std::vector<fs::path> files;
  // Paths are collected first because the second loop opens and deletes files, and changes to a
  // folder during iteration may or may not show up in it.
  for (const auto& item : fs::directory_iterator(folder, error)) {
    const fs::path& file = item.path();
    if (file.extension() != std::string(".") + project_extension) continue;
    // A new project holds no entries yet, so without this skip the clean-up below would delete the
    // file the session has open.
    if (open_path && same_file(file, *open_path)) continue;
    files.push_back(file);
  }
  for (const auto& file : files) {
    auto info = read_recovery_file(file);
    if (!info) continue;  // unreadable: may be someone's work, never deleted here
    if (info->entries > 0) {
      found.push_back(*info);
    } else {
      fs::remove(file, error);
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const ProjectInfo& a, const ProjectInfo& b) { return a.updated > b.updated; });
  return found;
}

nlohmann::ordered_json app_startup(const fs::path& data_dir, const std::vector<std::string>& args,
                                   Session& session) {
  auto recent = load_recent(data_dir);
  for (auto& entry : recent) {
    std::error_code error;
    // Recomputed at each start and not written back; a path that cannot be checked counts as
    // missing.
    entry.exists = fs::exists(entry.path, error);
  }

  std::optional<fs::path> open_path;
  try {
    session.with_slot([&](std::unique_ptr<Project>& slot) {
      if (slot) open_path = slot->path();
    });
  } catch (const SessionBroken&) {
  }

  nlohmann::ordered_json out;
  out["version"] = config::version;
  out["recent"] = nlohmann::ordered_json::array();
  for (const auto& entry : recent) out["recent"].push_back(entry.to_json());
  out["recovery"] = nlohmann::ordered_json::array();
  for (const auto& info : collect_recovery(data_dir, open_path)) {
    out["recovery"].push_back(info.to_json());
  }
  auto named = find_open_path(args);
  out["open_path"] = named ? nlohmann::ordered_json(*named) : nlohmann::ordered_json(nullptr);
  return out;
}

void recovery_discard(const fs::path& data_dir, const std::string& path) {
  // Both paths are resolved before the comparison, so links and ".." count by where they lead:
  // "belum-disimpan/../recent.json" is refused. canonical throws when the file does not exist.
  fs::path folder = fs::canonical(recovery_folder(data_dir));
  fs::path file = fs::canonical(path);
  if (!is_inside(file, folder)) {
    throw UserError("Hanya file pemulihan yang bisa dibuang dari sini.");
  }
  fs::remove(file);
}

}  // namespace ambarlis
