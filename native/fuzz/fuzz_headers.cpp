// libFuzzer target: the header rule and percent-decoding never crash, and a
// decoded value is always valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "header_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto header = ambarlis::read_header({{"x-path", text}}, "x-path");
  if (header.value && !ambarlis::is_valid_utf8(*header.value)) std::abort();
  return 0;
}
