// Path rules shared by the file operations, the session and the start-up lists.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ambarlis {

// Canonical absolute form, or nothing when the path cannot be resolved (e.g. it does not exist).
std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// Two paths denote the same file when their canonical forms are equal component by
// component; when either cannot be resolved, the paths as given are compared. Case-sensitive.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether `child` lies inside `folder`, as a component-wise prefix (both already canonical).
bool is_inside(const std::filesystem::path& child, const std::filesystem::path& folder);

// The path with its extension replaced (or added, when it has none).
std::filesystem::path with_extension(std::filesystem::path path, const std::string& extension);

// Flushes a file's content to disk.
std::error_code sync_file(const std::filesystem::path& path);

// The operating system's text for an error code, as the user reads it.
std::string os_error_text(const std::error_code& error);

}  // namespace ambarlis
