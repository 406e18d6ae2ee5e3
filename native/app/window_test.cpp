/*
 * Reads the test switches from the environment and, when asked, reports when the first page has
 * been painted. The script injected by install_test_hooks posts a message two animation frames
 * after load; on_painted receives it, prints the time and closes the window through the
 * CloseGuard. install_test_hooks looks at report_paint alone, which test_hooks_from_environment
 * sets only behind the AMBARLIS_TEST gate.
 */
#include "window_test.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ambarlis {

namespace {

// paint_probe spells out the same name, so the two must change together.
constexpr const char* paint_channel = "ambarlisTestPaint";

// Two animation frames after load: the first runs before the frame is painted,
// the second only once it has been.
constexpr const char* paint_probe =
    "addEventListener('load', function () {"
    "  requestAnimationFrame(function () { requestAnimationFrame(function () {"
    "    window.webkit.messageHandlers.ambarlisTestPaint.postMessage('painted');"
    "  }); });"
    "}, { once: true });";

bool env_is(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set && std::strcmp(set, value) == 0;
}

void on_painted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer close) {
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  std::printf("AMBARLIS_PAINTED %lld\n", static_cast<long long>(now.count()));
  // Output to a pipe is block-buffered, so the line is pushed out before the window closes.
  std::fflush(stdout);
  static_cast<CloseGuard*>(close)->close_now();
}

}  // namespace

TestHooks test_hooks_from_environment() {
  TestHooks hooks;
  if (!env_is("AMBARLIS_TEST", "1")) return hooks;
  hooks.enabled = true;
  if (const char* page = std::getenv("AMBARLIS_TEST_PAGE"); page && *page) hooks.page = page;
  hooks.report_paint = env_is("AMBARLIS_TEST_PAINT", "1");
  return hooks;
}

void install_test_hooks(const TestHooks& hooks, WebKitUserContentManager* content,
                        CloseGuard& close) {
  if (!hooks.report_paint) return;
  // Connected before the handler is registered, so no message can arrive unheard. close is kept by
  // address and must outlive the connection.
  g_signal_connect(content, (std::string("script-message-received::") + paint_channel).c_str(),
                   G_CALLBACK(on_painted), &close);
  webkit_user_content_manager_register_script_message_handler(content, paint_channel);
  // Injected at document start so that the listener exists before load fires, and in the top frame
  // only, so that iframes do not report.
  WebKitUserScript* script = webkit_user_script_new(
      paint_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace ambarlis
