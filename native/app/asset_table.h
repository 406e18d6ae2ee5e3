// The generated index of the embedded page root (see native/tools/pack_assets.cpp).
#pragma once

#include <cstddef>

namespace ambarlis {

struct AssetEntry {
  const char* path;      // "/index.html"
  std::size_t offset;    // into the compressed blob
  std::size_t size;      // compressed size
  std::size_t raw_size;  // decompressed size
};

extern const AssetEntry asset_entries[];
extern const unsigned asset_entry_count;

}  // namespace ambarlis

extern "C" const unsigned char ambarlis_assets_blob[];
