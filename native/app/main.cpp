// ambarlis [FILE]                     the desktop window
// ambarlis --serve [--port N] [FILE]  the same program for a browser, on 127.0.0.1
// Both take --data-dir DIR (or AMBARLIS_DATA_DIR) for the application data folder.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app_paths.h"
#include "dispatcher.h"
#include "serve.h"
#include "window.h"

namespace {

struct Options {
  bool serve = false;
  int port = 0;
  std::optional<std::filesystem::path> data_dir;
  std::vector<std::string> args;  // what remains: project files to open
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("opsi " + arg + " memerlukan nilai");
      return argv[++i];
    };
    if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--port") {
      const std::string text = value();
      size_t used = 0;
      options.port = std::stoi(text, &used);
      if (used != text.size() || options.port < 0 || options.port > 65535) {
        throw std::runtime_error("port tidak valid: " + text);
      }
    } else if (arg == "--data-dir") {
      options.data_dir = value();
    } else {
      options.args.push_back(arg);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parse_options(argc, argv);
    ambarlis::StartupContext context{ambarlis::application_data_dir(options.data_dir), options.args};
    ambarlis::Dispatcher dispatcher(context);
    if (options.serve) return ambarlis::run_serve(dispatcher, {options.port});
    return ambarlis::run_window(dispatcher, {context.data_dir});
  } catch (const std::exception& error) {
    std::cerr << "gagal menjalankan aplikasi Ambarlis: " << error.what() << std::endl;
    return 1;
  }
}
