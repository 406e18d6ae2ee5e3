// The page root, embedded in the executable at build time (see native/tools/pack_assets.cpp).
//
// Thread rules: find_asset may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ambarlis {

struct Asset {
  std::string content;       // decompressed bytes
  std::string content_type;  // e.g. "text/html; charset=utf-8"
};

// Looks up "/index.html"-style paths exactly; a query string or fragment is ignored,
// and "/" means "/index.html". Returns nothing for a miss.
std::optional<Asset> find_asset(std::string_view path);

// The content type for a file name, by extension.
std::string content_type_for(std::string_view path);

}  // namespace ambarlis
