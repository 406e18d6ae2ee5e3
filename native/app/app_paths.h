// Where this installation keeps its own data (recent list, recovery folder, web view storage).
#pragma once

#include <filesystem>
#include <optional>

namespace ambarlis {

// --data-dir wins, then AMBARLIS_DATA_DIR, then $XDG_DATA_HOME/<id>, then ~/.local/share/<id>.
std::filesystem::path application_data_dir(const std::optional<std::filesystem::path>& option);

}  // namespace ambarlis
