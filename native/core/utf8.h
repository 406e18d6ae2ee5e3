// UTF-8 checks shared by header decoding and JSON writing.
#pragma once

#include <cstddef>
#include <string_view>

namespace ambarlis {

// Length of the valid UTF-8 sequence starting at text[i] (1 for ASCII), or 0 when
// it is not valid: overlong forms, surrogates and values past U+10FFFF included.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

bool is_valid_utf8(std::string_view text);

}  // namespace ambarlis
