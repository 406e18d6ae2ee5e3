// Writing JSON text directly, for replies too large to build as a document first.
#pragma once

#include <string>
#include <string_view>

namespace ambarlis {

// Appends `text` as a JSON string literal. Bytes that are not valid UTF-8 become
// U+FFFD, so a damaged value can never make the whole reply unreadable.
void append_json_string(std::string& out, std::string_view text);

}  // namespace ambarlis
