// The app:// scheme: the page root from the embedded assets, and the invoke
// transport that carries the page's commands to the dispatcher.
//
// Thread rules: everything here is called on the GTK main thread. Commands run
// on a small pool of worker threads; their replies are finished back on the
// main thread, because a WebKitURISchemeRequest must not be finished elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "dispatcher.h"
#include "window_request.h"

namespace ambarlis {

inline constexpr const char* app_scheme = "app";
inline constexpr const char* app_origin = "app://localhost";
// Files of the test page's folder, served only when a test page was configured
// (see window_test.h).
inline constexpr std::string_view test_prefix = "/__test/";

class SchemeTransport {
 public:
  SchemeTransport(Dispatcher& dispatcher, std::optional<std::filesystem::path> test_dir);
  ~SchemeTransport();
  SchemeTransport(const SchemeTransport&) = delete;
  SchemeTransport& operator=(const SchemeTransport&) = delete;

  // Registers the scheme and marks it secure and CORS-enabled; must happen
  // before the first web view of the context exists.
  void attach(WebKitWebContext* context);

  // Waits for running commands and finishes their replies; call after the
  // main loop has ended and before the dispatcher goes away.
  void drain();

 private:
  struct Job;

  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  static void run_job(gpointer job, gpointer self);
  static gboolean finish_job(gpointer job);

  void serve_asset(WebKitURISchemeRequest* request, const std::string& path);
  void start_invoke(WebKitURISchemeRequest* request, const std::string& command);

  Dispatcher& dispatcher_;
  std::optional<std::filesystem::path> test_dir_;
  GThreadPool* pool_ = nullptr;
};

// Finishes a scheme request with the given status, type and bytes.
void finish_request(WebKitURISchemeRequest* request, WireReply reply, bool cacheable);

}  // namespace ambarlis
