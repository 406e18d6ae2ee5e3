/*
 * Serves files out of one blob of Brotli-compressed data linked into the program. A lookup cleans
 * the requested path, finds its entry in a map built from the generated table, and decompresses
 * that slice into a fresh string on each call. The map is the only shared state and is not changed
 * once built.
 */
#include "assets.h"

#include <brotli/decode.h>

#include <string>
#include <unordered_map>

#include "asset_table.h"

namespace ambarlis {
namespace {

// Built on first use; C++ makes that initialisation happen once even when threads race for it. The
// keys are views into the table's path strings, which live as long as the program.
const std::unordered_map<std::string_view, const AssetEntry*>& asset_map() {
  static const auto map = [] {
    std::unordered_map<std::string_view, const AssetEntry*> built;
    built.reserve(asset_entry_count);
    for (unsigned i = 0; i < asset_entry_count; ++i) built.emplace(asset_entries[i].path, &asset_entries[i]);
    return built;
  }();
  return map;
}

std::string_view extension_of(std::string_view path) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension, "/a.tar.gz"
  // gives "gz".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

std::string content_type_for(std::string_view path) {
  static const std::unordered_map<std::string_view, const char*> types = {
      {"html", "text/html; charset=utf-8"},    {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"}, {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},       {"json", "application/json"},
      {"wasm", "application/wasm"},             {"svg", "image/svg+xml"},
      {"png", "image/png"},                     {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},                   {"gif", "image/gif"},
      {"webp", "image/webp"},                   {"ico", "image/x-icon"},
      {"txt", "text/plain; charset=utf-8"},     {"md", "text/plain; charset=utf-8"},
      {"ifc", "application/octet-stream"},      {"woff2", "font/woff2"},
      {"woff", "font/woff"},                    {"map", "application/json"},
  };
  // The match is case-sensitive, so "PNG" falls back to the octet-stream type.
  auto it = types.find(extension_of(path));
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::optional<Asset> find_asset(std::string_view path) {
  // "/a.js?v=1#x" becomes "/a.js"; with neither mark the whole path stays.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path == "/") path = "/index.html";
  const auto& map = asset_map();
  auto it = map.find(path);
  if (it == map.end()) return std::nullopt;
  const AssetEntry& entry = *it->second;
  Asset asset;
  asset.content.resize(entry.raw_size);
  // Goes in as the room available and comes back as the bytes written; a different count is
  // treated as a miss.
  size_t decoded_size = entry.raw_size;
  auto result = BrotliDecoderDecompress(entry.size, ambarlis_assets_blob + entry.offset,
                                        &decoded_size,
                                        reinterpret_cast<uint8_t*>(asset.content.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry.raw_size) return std::nullopt;
  asset.content_type = content_type_for(path);
  return asset;
}

}  // namespace ambarlis
