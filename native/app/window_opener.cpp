#include "window_opener.h"

#include <array>
#include <cstdio>
#include <string>

namespace ambarlis {

namespace {

constexpr std::array<std::string_view, 4> external_schemes = {"http", "https", "mailto", "tel"};
// Schemes the page itself is made of: its own origin, and the documents it
// builds in place (empty frames, generated previews).
constexpr std::array<std::string_view, 3> own_schemes = {"app", "about", "blob"};

bool scheme_in(std::string_view url, const auto& schemes) {
  std::string text(url);
  const char* scheme = g_uri_peek_scheme(text.c_str());  // lower-cased, interned
  if (!scheme) return false;
  for (auto allowed : schemes)
    if (allowed == scheme) return true;
  return false;
}

bool is_own_address(std::string_view url) {
  if (!scheme_in(url, own_schemes)) return false;
  if (!url.starts_with("app:")) return true;
  // Only app://localhost is ours; the scheme handler answers nothing else.
  std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  bool ours = host && g_ascii_strcasecmp(host, "localhost") == 0;
  g_uri_unref(uri);
  return ours;
}

const char* action_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer parent) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = action_uri(action);
  std::string_view url = uri ? uri : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_address(url)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A new window is always someone else's page; a navigation away from the app
  // counts only when the user clicked, so that no script or frame can launch
  // programs on its own.
  bool by_user = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                 webkit_navigation_action_is_user_gesture(action);
  if (by_user && is_external_address(url)) open_external(GTK_WINDOW(parent), url);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Reload, back and forward would throw away the page's unsaved state; opening a
// link in a new web view is never allowed anyway.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* item = items; item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    switch (webkit_context_menu_item_get_stock_action(entry)) {
      case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        webkit_context_menu_remove(menu, entry);
        break;
      default:
        break;
    }
  }
  g_list_free(items);
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

bool is_external_address(std::string_view url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  std::string text(url);
  return scheme_in(url, external_schemes) && g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr);
}

bool open_external(GtkWindow* parent, std::string_view url) {
  if (!is_external_address(url)) {
    std::fprintf(stderr, "ambarlis: alamat ditolak: %.*s\n", static_cast<int>(url.size()), url.data());
    return false;
  }
  std::string text(url);
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent, text.c_str(), GDK_CURRENT_TIME, &error)) {
    std::fprintf(stderr, "ambarlis: tidak bisa membuka %s: %s\n", text.c_str(), error->message);
    g_error_free(error);
    return false;
  }
  return true;
}

void guard_navigation(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), parent);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace ambarlis
