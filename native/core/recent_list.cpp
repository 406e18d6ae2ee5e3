/*
 * Changes the recent list by reading the whole JSON array, editing it in memory and writing it
 * back, with nothing cached between calls. remember_project, retitle_recent and remove_recent
 * share that path through load_recent and save_recent. Position in the array carries the order of
 * use, newest first, so code that edits the list must keep the order of the entries it leaves.
 */
#include "recent_list.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "paths.h"

namespace fs = std::filesystem;

namespace ambarlis {
namespace {

fs::path recent_file(const fs::path& data_dir) { return data_dir / "recent.json"; }

Recent parse_entry(const nlohmann::json& item) {
  Recent entry;
  entry.path = item.at("path").get<std::string>();
  entry.title = item.at("title").get<std::string>();
  entry.opened = item.at("opened").get<std::int64_t>();
  // Optional, so a list without this member still loads; app_startup works the value out again
  // from the disk.
  if (item.contains("exists")) entry.exists = item.at("exists").get<bool>();
  return entry;
}

}  // namespace

nlohmann::ordered_json Recent::to_json() const {
  nlohmann::ordered_json out;
  out["path"] = path;
  out["title"] = title;
  out["opened"] = opened;
  out["exists"] = exists;
  return out;
}

std::vector<Recent> load_recent(const fs::path& data_dir) {
  std::ifstream in(recent_file(data_dir), std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  try {
    auto array = nlohmann::json::parse(text.str());
    if (!array.is_array()) return {};
    std::vector<Recent> list;
    // One entry with a missing or mistyped member throws, and the catch below then gives up the
    // whole list, not just that entry.
    for (const auto& item : array) list.push_back(parse_entry(item));
    return list;
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

void save_recent(const fs::path& data_dir, const std::vector<Recent>& list) {
  std::error_code error;
  fs::create_directories(data_dir, error);
  if (error) return;
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& entry : list) array.push_back(entry.to_json());
  // Written beside and renamed, so a crash never leaves half a list.
  const fs::path target = recent_file(data_dir);
  const fs::path temporary = data_dir / "recent.json.tmp";
  {
    // The inner scope closes the stream before the rename; a failed open or flush returns with the
    // old list untouched.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << array.dump(2);
    if (!out.flush()) return;
  }
  fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, error);
}

void remember_project(const fs::path& data_dir, const ProjectInfo& info) {
  if (info.untitled) return;
  auto list = load_recent(data_dir);
  // Dropping entries for the same file first keeps it from being listed twice. With 12 other
  // entries the insert makes 13, and the resize cuts the last, oldest one.
  std::erase_if(list, [&](const Recent& entry) { return same_file(entry.path, info.path); });
  list.insert(list.begin(), Recent{info.path, info.title, now_ms(), true});
  if (list.size() > recent_limit) list.resize(recent_limit);
  save_recent(data_dir, list);
}

void retitle_recent(const fs::path& data_dir, const ProjectInfo& info) {
  auto list = load_recent(data_dir);
  bool changed = false;
  for (auto& entry : list) {
    if (entry.title != info.title && same_file(entry.path, info.path)) {
      entry.title = info.title;
      changed = true;
    }
  }
  if (changed) save_recent(data_dir, list);
}

void remove_recent(const fs::path& data_dir, const std::string& path) {
  auto list = load_recent(data_dir);
  std::erase_if(list, [&](const Recent& entry) { return entry.path == path; });
  save_recent(data_dir, list);
}

}  // namespace ambarlis
