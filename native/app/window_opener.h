// Hands addresses to the user's default program.
//
// Only web, mail and telephone addresses ever leave the window: a file:, a
// custom handler or anything else could start a local program, so the opener
// refuses them whatever the page asks.
// Thread rules: main thread only.
#pragma once

#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace ambarlis {

// Whether the address is one the opener would hand on (http, https, mailto, tel;
// no spaces or control characters, a well-formed URI).
bool is_external_address(std::string_view url);

// Opens an allowed address in the default program; false when it was refused
// or no program could take it.
bool open_external(GtkWindow* parent, std::string_view url);

// Keeps the web view on the app:// origin: links to allowed addresses go to the
// default program, new windows are never created, anything else is ignored.
void guard_navigation(WebKitWebView* view, GtkWindow* parent);

}  // namespace ambarlis
