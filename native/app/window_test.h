// Hooks for the window test and benchmark, honoured only when AMBARLIS_TEST=1.
//
//   AMBARLIS_TEST_PAGE=<file>  the window starts on that HTML file instead of
//                              index.html; the files of its folder are served at
//                              app://localhost/__test/<name>, on the app origin.
//   AMBARLIS_TEST_PAINT=1      after the first page's load and the next painted
//                              frame, print "AMBARLIS_PAINTED <unix ms>" on stdout
//                              and close the window without asking the page.
// With AMBARLIS_TEST=1 the page's console also goes to stdout.
#pragma once

#include <filesystem>
#include <optional>

#include <webkit2/webkit2.h>

#include "window_close.h"

namespace ambarlis {

struct TestHooks {
  bool enabled = false;
  std::optional<std::filesystem::path> page;
  bool report_paint = false;
};

TestHooks test_hooks_from_environment();

// Installs the paint probe when asked for; `close` ends the run afterwards.
void install_test_hooks(const TestHooks& hooks, WebKitUserContentManager* content,
                        CloseGuard& close);

}  // namespace ambarlis
