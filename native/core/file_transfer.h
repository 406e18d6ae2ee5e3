// Files the page writes to or reads from outside the project. Neither touches
// the session. An export never leaves a half-written target: the bytes go to a
// temporary file beside it, which replaces the target only when complete.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ambarlis {

inline constexpr std::uintmax_t read_limit_bytes = 419430400;  // 400 MiB

// Failures are thrown as UserError carrying the user's message.
void export_write(const std::string& body, const std::map<std::string, std::string>& headers);
std::string read_file_bytes(const std::string& path);

}  // namespace ambarlis
