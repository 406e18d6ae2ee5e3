// The GTK + WebKitGTK desktop window: one window "main" with the page root
// served from the embedded assets over app://localhost/.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_config.h"
#include "window.h"
#include "window_channel.h"
#include "window_close.h"
#include "window_dialogs.h"
#include "window_icons.h"
#include "window_opener.h"
#include "window_scheme.h"
#include "window_test.h"

namespace ambarlis {

namespace {

bool has_display_variable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The program name must be set before GTK starts: the window manager class (and
// with it the desktop entry the window belongs to) is taken from it then.
bool start_gtk() {
  if (!g_get_prgname() || std::string(g_get_prgname()) != config::application_id)
    g_set_prgname(config::application_id);
  g_set_application_name(config::product_name);
  return has_display_variable() && gtk_init_check(nullptr, nullptr);
}

// localStorage and IndexedDB of app://localhost live below the data folder, so
// they survive restarts and follow --data-dir.
WebKitWebContext* make_context(const std::filesystem::path& data_dir) {
  auto base = data_dir / "webview";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", (base / "data").c_str(), "base-cache-directory",
      (base / "cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

WebKitSettings* make_settings(const TestHooks& hooks) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, hooks.enabled);
  webkit_settings_set_enable_developer_extras(settings, hooks.enabled);
  return settings;
}

GtkWindow* make_window() {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config::window_title);
  gtk_window_set_role(window, config::window_label);
  gtk_window_set_default_size(window, config::window_width, config::window_height);
  GdkGeometry limits{};
  limits.min_width = config::window_min_width;
  limits.min_height = config::window_min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  set_window_icons(window);
  return window;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  std::fprintf(stderr, "ambarlis: proses halaman berhenti (%d); halaman dimuat ulang\n",
               static_cast<int>(reason));
  webkit_web_view_reload(view);
}

std::string start_uri(const TestHooks& hooks) {
  std::string origin = app_origin;
  if (hooks.page) return origin + std::string(test_prefix) + hooks.page->filename().string();
  return origin + "/" + config::window_page;
}

}  // namespace

bool display_available() { return start_gtk(); }

int run_window(Dispatcher& dispatcher, const WindowOptions& options) {
  if (!start_gtk())
    throw std::runtime_error("tidak ada layar grafis untuk membuka jendela (DISPLAY kosong atau tidak bisa dibuka)");

  TestHooks hooks = test_hooks_from_environment();
  WebKitWebContext* context = make_context(options.data_dir);
  SchemeTransport transport(dispatcher, hooks.page
                                            ? std::optional(hooks.page->parent_path())
                                            : std::nullopt);
  transport.attach(context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = make_settings(hooks);
  GtkWindow* window = make_window();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings,
                                            nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  CloseGuard close(window, view, close_answer_bound);
  PlatformChannel channel(window, view, close);
  channel.attach(content);
  install_test_hooks(hooks, content, close);
  attach_page_dialogs(view, window);
  guard_navigation(view, window);
  // window.close() from the page asks like the window's close button does.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_window_close), window);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer channel) {
    static_cast<PlatformChannel*>(channel)->detach();
    gtk_main_quit();
  }), &channel);

  webkit_web_view_load_uri(view, start_uri(hooks).c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();

  // Commands still running use the dispatcher and the main loop: let them end
  // while both are still there.
  transport.drain();
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  return 0;
}

}  // namespace ambarlis
