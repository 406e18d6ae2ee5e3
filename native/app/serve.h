// Serve mode: the same command dispatcher behind a loopback-only HTTP server, for
// browsers and end-to-end tests. Every command needs the per-start token (cookie
// set by /__auth, or the x-ambarlis-token header); a foreign Host is refused.
#pragma once

#include "dispatcher.h"

namespace ambarlis {

struct ServeOptions {
  int port = 0;  // 0 takes any free port
};

// Prints "AMBARLIS_URL=..." on stdout, then serves until SIGINT/SIGTERM.
int run_serve(Dispatcher& dispatcher, const ServeOptions& options);

}  // namespace ambarlis
