/*
 * Carries requests from the page to native code and sends the results back as script. A posted
 * message enters through on_message, becomes JSON in message_json and is dispatched by its op in
 * handle. File, alert and confirm dialogs answer later from the main loop, while the other ops
 * answer before handle returns; both use the same lambda, which ends in resolve. Once detach has
 * cleared the view pointer, late answers are dropped.
 */
#include "window_channel.h"

#include <cstdio>
#include <memory>

#include "window_dialogs.h"
#include "window_opener.h"

namespace ambarlis {

namespace {

using nlohmann::json;

// A missing member and one of another type both read as an empty string, so {"title": 5} gives no
// title instead of an exception.
std::string text_member(const json& message, const char* name) {
  auto it = message.find(name);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Bad entries are skipped one by one and do not spoil the rest: [{"name": "IFC", "extensions":
// ["ifc", 7]}, 3] yields one filter with the single extension ifc.
std::vector<FileFilter> filters_of(const json& message) {
  std::vector<FileFilter> filters;
  auto list = message.find("filters");
  if (list == message.end() || !list->is_array()) return filters;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    FileFilter filter{text_member(item, "name"), {}};
    auto extensions = item.find("extensions");
    if (extensions != item.end() && extensions->is_array())
      for (const auto& extension : *extensions)
        if (extension.is_string()) filter.extensions.push_back(extension.get<std::string>());
    filters.push_back(std::move(filter));
  }
  return filters;
}

bool is_valid_id(const json& id) { return id.is_number() || id.is_string(); }

}  // namespace

json message_json(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_to_json(value, 0);
  if (!text) return nullptr;
  // Parsing without exceptions marks bad text as discarded; it is returned as null, which handle
  // ignores because it is not an object.
  json parsed = json::parse(text, nullptr, false);
  g_free(text);
  return parsed.is_discarded() ? json(nullptr) : parsed;
}

// The desktop's preference is read before apply writes the same GTK property; read afterwards, it
// would be the page's own choice and "system" could not bring the old value back.
ThemeSwitch::ThemeSwitch() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings)
    g_object_get(settings, "gtk-application-prefer-dark-theme", &system_prefers_dark_, nullptr);
}

bool ThemeSwitch::apply(const std::string& theme) {
  gboolean dark;
  if (theme == "light") dark = FALSE;
  else if (theme == "dark") dark = TRUE;
  else if (theme == "system") dark = system_prefers_dark_;
  else return false;
  GtkSettings* settings = gtk_settings_get_default();
  if (settings) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
  return true;
}

PlatformChannel::PlatformChannel(GtkWindow* window, WebKitWebView* view, CloseGuard& close)
    : window_(window), view_(view), close_(close) {}

void PlatformChannel::attach(WebKitUserContentManager* content) {
  // Connected before the name is registered, so that no message can arrive without a receiver.
  g_signal_connect(content, (std::string("script-message-received::") + channel_name).c_str(),
                   G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler(content, channel_name);
}

void PlatformChannel::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                 gpointer self) {
  static_cast<PlatformChannel*>(self)->handle(message_json(result));
}

void PlatformChannel::handle(const json& message) {
  if (!message.is_object()) return;
  // Without an id this is null: the op is still carried out, but nothing is sent back.
  json id = message.value("id", json(nullptr));
  std::string op = text_member(message, "op");
  // Answers go out only for messages the page can match up.
  auto answer = [this, id](const json& value) {
    if (is_valid_id(id)) resolve(id, value);
  };

  if (op == "pickOpen" || op == "pickSave") {
    FileChoice choice{op == "pickSave" ? FileChoice::Kind::save : FileChoice::Kind::open,
                      text_member(message, "title"), text_member(message, "defaultPath"),
                      filters_of(message)};
    choose_file(window_, choice, [answer](std::optional<std::string> path) {
      answer(path ? json(*path) : json(nullptr));
    });
  } else if (op == "alert") {
    show_alert(window_, text_member(message, "message"), [answer] { answer(nullptr); });
  } else if (op == "confirm") {
    show_confirm(window_, text_member(message, "message"), [answer](bool ok) { answer(ok); });
  } else if (op == "openExternal") {
    answer(open_external(window_, text_member(message, "url")));
  } else if (op == "setTitle") {
    gtk_window_set_title(window_, text_member(message, "title").c_str());
    answer(nullptr);
  } else if (op == "setTheme") {
    if (!theme_.apply(text_member(message, "theme")))
      std::fprintf(stderr, "ambarlis: tema tidak dikenal\n");
    // An unknown theme is answered too, so the page is not left waiting.
    answer(nullptr);
  } else if (op == "closeWait") {
    close_.wait_for_user();
    answer(nullptr);
  } else if (op == "closeDone") {
    auto close = message.find("close");
    // Only an explicit false keeps the window open; a missing or non-boolean member counts as
    // consent.
    close_.answer(close == message.end() || !close->is_boolean() || close->get<bool>());
    // When the close was accepted, the window's destroy handler has already detached this channel
    // and this answer goes nowhere.
    answer(nullptr);
  } else {
    std::fprintf(stderr, "ambarlis: operasi kanal tidak dikenal: %s\n", op.c_str());
    answer(nullptr);
  }
}

void PlatformChannel::resolve(const json& id, const json& value) {
  if (!view_) return;
  // ASCII-only JSON is also a valid JavaScript expression, whatever the text holds.
  std::string script = "window.__ambarlisNative && window.__ambarlisNative.resolve(" +
                       id.dump(-1, ' ', true, json::error_handler_t::replace) + ", " + value.dump(-1, ' ', true, json::error_handler_t::replace) + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace ambarlis
