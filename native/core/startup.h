// Start-up state and the recovery folder of unsaved projects.
//
// Every new project is a real file from its first moment, in the recovery
// folder "belum-disimpan" of the application data folder, until it is saved
// elsewhere or discarded. The start-up clean-up deletes only recovery files
// that open and hold no entries: a file it cannot read may still be someone's
// work, so it is left alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "session.h"

namespace ambarlis {

// The recovery folder, created when missing. Throws std::filesystem::filesystem_error.
std::filesystem::path recovery_folder(const std::filesystem::path& data_dir);

// Whether `path` lies inside the recovery folder (both canonical); false on any failure.
bool in_recovery_folder(const std::filesystem::path& data_dir, const std::filesystem::path& path);

// The first argument naming an existing *.ambarlissda file (any letter case), as written.
std::optional<std::string> find_open_path(const std::vector<std::string>& args);

// Unsaved projects that hold data, newest change first; empty ones are deleted.
std::vector<ProjectInfo> collect_recovery(const std::filesystem::path& data_dir,
                                          const std::optional<std::filesystem::path>& open_path);

// The start-up object {version, recent, recovery, open_path}.
nlohmann::ordered_json app_startup(const std::filesystem::path& data_dir,
                                   const std::vector<std::string>& args, Session& session);

// Deletes a recovery file; refuses anything outside the recovery folder.
void recovery_discard(const std::filesystem::path& data_dir, const std::string& path);

}  // namespace ambarlis
