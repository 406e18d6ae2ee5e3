// libFuzzer target: any JSON body given to any command gets an answer (never a
// crash, never an empty error). Runs against a throwaway data folder; the first
// byte picks the command.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatcher.h"

namespace {

const char* const commands[] = {
    "app_startup",      "project_new",       "project_open",       "project_save_as",
    "project_close",    "project_info",      "project_entries",    "project_put",
    "project_replace_ns", "project_set_title", "recovery_discard",   "recent_remove",
    "project_put_blob", "project_get_blob",  "read_file_bytes",    "export_write",
};

ambarlis::Dispatcher& dispatcher() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ambarlis-fuzz-" + std::to_string(getpid()));
  static ambarlis::Dispatcher instance({dir, {}});
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ambarlis::Request request;
  request.command = commands[data[0] % (sizeof commands / sizeof *commands)];
  // Writing outside the throwaway folder is not what this target explores.
  if (request.command == "export_write" || request.command == "project_save_as") return 0;
  request.args = nlohmann::json::parse(data + 1, data + size, nullptr, false);
  if (request.args.is_discarded()) return 0;
  auto reply = dispatcher().dispatch(request);
  if (reply.kind == ambarlis::Reply::Kind::error && reply.body.empty()) std::abort();
  return 0;
}
