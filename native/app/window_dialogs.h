// Native dialogs: file choosers and message boxes, all answered asynchronously
// so the main loop (and with it the page's commands) keeps running meanwhile.
// Thread rules: main thread only; callbacks run on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace ambarlis {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileChoice {
  enum class Kind { open, save };
  Kind kind = Kind::open;
  std::string title;
  std::string default_path;  // save only: a file name, or a path whose folder exists
  std::vector<FileFilter> filters;
};

using PathCallback = std::function<void(std::optional<std::string>)>;
using ConfirmCallback = std::function<void(bool)>;

// A GTK file pattern that matches the extension in any letter case ("*.[iI][fF][cC]").
std::string case_insensitive_pattern(const std::string& extension);

// One local file chosen by the user, or nothing when cancelled.
void choose_file(GtkWindow* parent, const FileChoice& choice, PathCallback done);

// A message box with "OK"; `done` runs when it is dismissed.
void show_alert(GtkWindow* parent, const std::string& message, std::function<void()> done);

// A message box with "OK" and "Batal"; true for OK.
void show_confirm(GtkWindow* parent, const std::string& message, ConfirmCallback done);

// Native boxes for the page's alert/confirm, a native chooser for
// <input type=file>, and the print dialog for window.print().
void attach_page_dialogs(WebKitWebView* view, GtkWindow* parent);

}  // namespace ambarlis
