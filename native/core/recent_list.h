// The recent-projects list, "recent.json" in the application data folder.
// Problems with the file are silent by design: a damaged list reads as empty,
// and a list that cannot be written is simply not updated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project_file.h"

namespace ambarlis {

inline constexpr size_t recent_limit = 12;

struct Recent {
  std::string path;
  std::string title;
  std::int64_t opened = 0;
  bool exists = false;

  nlohmann::ordered_json to_json() const;
};

std::vector<Recent> load_recent(const std::filesystem::path& data_dir);
void save_recent(const std::filesystem::path& data_dir, const std::vector<Recent>& list);

// Moves a saved project to the front of the list (untitled projects are never remembered).
void remember_project(const std::filesystem::path& data_dir, const ProjectInfo& info);

// Gives every entry denoting the project's file the new title.
void retitle_recent(const std::filesystem::path& data_dir, const ProjectInfo& info);

// Removes entries whose path is exactly `path` (byte equality).
void remove_recent(const std::filesystem::path& data_dir, const std::string& path);

}  // namespace ambarlis
