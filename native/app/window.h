// The desktop window: one GTK window with the page root in WebKitGTK.
// Everything GTK/WebKit-specific stays behind this header, so that another
// platform's web view can sit beside it.
#pragma once

#include <filesystem>

#include "dispatcher.h"

namespace ambarlis {

struct WindowOptions {
  std::filesystem::path data_dir;  // web view storage lives below it
};

// Must be called on the main thread; returns when the window has closed.
// Throws std::runtime_error when the window cannot be started (no display, ...).
int run_window(Dispatcher& dispatcher, const WindowOptions& options);

// Whether a display is there to open a window on.
bool display_available();

}  // namespace ambarlis
