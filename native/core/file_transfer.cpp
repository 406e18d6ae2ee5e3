/*
 * Moves whole files between the page and the disk. An export takes its target from the x-path
 * header, checks it, fills and syncs a temporary file in the same folder and renames it over the
 * target; a read checks type and size before it allocates. Failures detected here leave through
 * fail as UserError.
 */
#include "file_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "header_decode.h"
#include "paths.h"
#include "user_error.h"

namespace fs = std::filesystem;

namespace ambarlis {
namespace {

[[noreturn]] void fail(const std::string& message) { throw UserError(message); }

[[noreturn]] void fail_errno(int error) { fail(std::system_category().message(error)); }

// Writes everything and syncs it to disk before the rename makes it visible.
void write_synced(const fs::path& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail_errno(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may accept fewer bytes than offered: if 4 of 10 go through, the next call offers 6
    // from offset 4.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      int error = errno;
      ::close(fd);
      fail_errno(error);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) fail_errno(errno);
}

bool has_parent_reference(const fs::path& path) {
  // Compares whole components, so "/a/../b" is refused while "/a/x..y" passes.
  for (const auto& part : path) {
    if (part == "..") return true;
  }
  return false;
}

}  // namespace

void export_write(const std::string& body, const std::map<std::string, std::string>& headers) {
  HeaderValue header = read_header(headers, "x-path");
  if (!header.value) {
    fail(header.problem == HeaderProblem::bad_encoding ? "Nama file tidak valid."
                                                       : "Lokasi file tidak ada.");
  }
  const fs::path target(*header.value);
  // The path comes from the save dialog: absolute, with a file name, no detours.
  if (!target.has_filename() || !target.is_absolute() || has_parent_reference(target)) {
    fail("Lokasi file tidak valid.");
  }
  // For "/x/a.pdf" this is "/x/a.ambarlissda-part"; the shared folder lets rename replace the
  // target without crossing file systems.
  const fs::path temporary = with_extension(target, "ambarlissda-part");
  std::error_code ignored;
  try {
    write_synced(temporary, body);
  } catch (...) {
    // The error-code overload reports instead of throwing, so the original exception is the one
    // that reaches the caller.
    fs::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, ignored);
    fail(os_error_text(error));
  }
}

std::string read_file_bytes(const std::string& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error) fail(os_error_text(error));
  if (!fs::is_regular_file(status)) fail("Bukan file.");
  std::uintmax_t size = fs::file_size(path, error);
  if (error) fail(os_error_text(error));
  if (size > read_limit_bytes) fail("File terlalu besar (maksimal 400 MB).");

  std::ifstream in(path, std::ios::binary);
  if (!in) fail_errno(errno);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank since it was measured is refused, not returned with a tail of zero bytes.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) fail_errno(errno ? errno : EIO);
  return bytes;
}

}  // namespace ambarlis
