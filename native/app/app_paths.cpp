/*
 * Takes the data folder from the first usable source in a fixed order and throws when HOME is
 * needed but empty; the folder is neither created nor checked here.
 */
#include "app_paths.h"

#include <cstdlib>
#include <stdexcept>

#include "app_config.h"

namespace fs = std::filesystem;

namespace ambarlis {

fs::path application_data_dir(const std::optional<fs::path>& option) {
  if (option && !option->empty()) return fs::absolute(*option);
  if (const char* dir = std::getenv("AMBARLIS_DATA_DIR"); dir && *dir) return fs::absolute(dir);
  // A relative XDG_DATA_HOME is skipped, not made absolute like the two sources above.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / config::application_id;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw std::runtime_error("folder data aplikasi tidak diketahui (HOME kosong)");
  return fs::path(home) / ".local" / "share" / config::application_id;
}

}  // namespace ambarlis
