// Parameters of the raw-body commands travel in request headers, percent-encoded UTF-8.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "utf8.h"

namespace ambarlis {

enum class HeaderProblem { missing, bad_encoding };

struct HeaderValue {
  std::optional<std::string> value;  // the decoded text when there is no problem
  HeaderProblem problem = HeaderProblem::missing;
};

// Present, only tab and visible ASCII, then percent-decoded: "%" + two hex digits is that
// byte, a "%" with fewer than two characters after it stays literal; two non-hex characters
// after "%", or a result that is not UTF-8, is bad_encoding. Missing or non-ASCII is missing.
HeaderValue read_header(const std::map<std::string, std::string>& headers, const std::string& name);

// Exposed for tests and the fuzzer.
std::optional<std::string> percent_decode(const std::string& text);

}  // namespace ambarlis
