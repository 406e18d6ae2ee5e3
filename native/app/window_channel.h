// The page-facing platform channel: dialogs, opener, title, theme and the
// close answer, for the page's host layer.
//
// The page posts {id, op, ...} to window.webkit.messageHandlers.ambarlis; every
// message with an id gets exactly one answer, evaluated in the page as
// window.__ambarlisNative.resolve(id, value), where value is JSON (null for a
// cancelled dialog or an op without a result). Ops:
//   pickOpen {title, filters:[{name, extensions}]}      -> path | null
//   pickSave {title, defaultPath, filters}              -> path | null
//   alert {message}                                     -> null (when dismissed)
//   confirm {message}                                   -> boolean
//   openExternal {url}                                  -> boolean (false: refused)
//   setTitle {title}, setTheme {theme: light|dark|system} -> null
//   closeWait {}                                        (closeRequested is asking the user)
//   closeDone {close}                                   (the answer to closeRequested)
// Thread rules: main thread only.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "window_close.h"

namespace ambarlis {

inline constexpr const char* channel_name = "ambarlis";

// The window theme: the page's choice on top of what the desktop prefers.
class ThemeSwitch {
 public:
  ThemeSwitch();
  // "light", "dark" or "system"; false for anything else.
  bool apply(const std::string& theme);

 private:
  gboolean system_prefers_dark_ = FALSE;
};

class PlatformChannel {
 public:
  PlatformChannel(GtkWindow* window, WebKitWebView* view, CloseGuard& close);
  PlatformChannel(const PlatformChannel&) = delete;
  PlatformChannel& operator=(const PlatformChannel&) = delete;

  // Registers the message handler; call before the page loads.
  void attach(WebKitUserContentManager* content);

  // Handles one parsed message from the page.
  void handle(const nlohmann::json& message);

  // Stops answering once the view is gone.
  void detach() { view_ = nullptr; }

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

  void resolve(const nlohmann::json& id, const nlohmann::json& value);

  GtkWindow* window_;
  WebKitWebView* view_;
  CloseGuard& close_;
  ThemeSwitch theme_;
};

// Parses a message posted to a script message handler as JSON; null when the
// value cannot be represented.
nlohmann::json message_json(WebKitJavascriptResult* result);

}  // namespace ambarlis
