/*
 * Resolves, compares and rewrites paths, and flushes files to disk. Comparisons go component by
 * component, not by text, and file-system failures come back as an empty optional or an error code
 * instead of an exception.
 */
#include "paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fs = std::filesystem;

namespace ambarlis {

std::optional<fs::path> canonical_path(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::canonical(path, error);
  if (error) return std::nullopt;
  return result;
}

static bool components_equal(const fs::path& a, const fs::path& b) {
  // The four-iterator form also compares lengths, so a folder does not equal a path below it.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_file(const fs::path& a, const fs::path& b) {
  auto ca = canonical_path(a);
  auto cb = canonical_path(b);
  if (ca && cb) return components_equal(*ca, *cb);
  return components_equal(a, b);
}

bool is_inside(const fs::path& child, const fs::path& folder) {
  auto c = child.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++c) {
    if (f->empty()) continue;  // a trailing separator on the folder
    // With folder "/data", both "/data/x" and "/data" itself pass, while "/database" fails.
    if (c == child.end() || *c != *f) return false;
  }
  return true;
}

fs::path with_extension(fs::path path, const std::string& extension) {
  path.replace_extension(extension);
  return path;
}

std::error_code sync_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return {errno, std::system_category()};
  std::error_code error;
  // errno is stored before close can change it.
  if (::fsync(fd) != 0) error = {errno, std::system_category()};
  ::close(fd);
  return error;
}

std::string os_error_text(const std::error_code& error) { return error.message(); }

}  // namespace ambarlis
