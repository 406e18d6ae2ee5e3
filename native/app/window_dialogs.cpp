/*
 * Puts up file choosers and message boxes for the page and reports each outcome through a
 * callback. The functions that open them return once the dialog is shown; the callback waits on
 * the heap in a Pending, passed as the signal's data, until the response handler takes it back,
 * releases the dialog and calls it. WebKit's script dialogs are routed into the same message
 * boxes, whereas a file input keeps a reference to its WebKit request in place of a Pending.
 */
#include "window_dialogs.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app_config.h"

namespace ambarlis {

namespace {

// Carries a C++ callback through a signal's untyped pointer. The function that connects the signal
// allocates it, and the response handler takes ownership and frees it, so the handler must run no
// more than once for each dialog.
template <typename Callback>
struct Pending {
  Callback done;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    // A filter without patterns would match no file at all, so it is not offered.
    if (filter.extensions.empty()) continue;
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

// "/home/u/a.ifc" selects the folder /home/u and suggests a.ifc. If that folder does not exist, or
// the path is just "a.ifc", only the name is used. The error code keeps a failed folder check from
// throwing.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path) {
  if (default_path.empty()) return;
  std::filesystem::path path(default_path);
  std::error_code ec;
  if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ec))
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

// Cancelling, closing the dialog or picking something without a local path all leave the result
// empty, and the callback runs in each case.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending<PathCallback>> pending(static_cast<Pending<PathCallback>*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (filename) chosen = filename;  // a remote location has no local path
    g_free(filename);
  }
  // The chooser is an object owned by the code that created it, not by its parent window, so this
  // drops the reference from choose_file.
  g_object_unref(dialog);
  pending->done(std::move(chosen));
}

GtkWidget* message_box(GtkWindow* parent, GtkMessageType type, const std::string& message) {
  // The page's text is an argument and not the format string, so a "100%" in it is shown
  // literally.
  GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          type, GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), config::product_name);
  return box;
}

// Anything but OK counts as no, including Escape and the box's close button. The box is gone
// before the callback runs, so the callback can open another one.
void on_box_response(GtkDialog* box, gint response, gpointer data) {
  std::unique_ptr<Pending<ConfirmCallback>> pending(static_cast<Pending<ConfirmCallback>*>(data));
  gtk_widget_destroy(GTK_WIDGET(box));
  pending->done(response == GTK_RESPONSE_OK);
}

void run_box(GtkWidget* box, ConfirmCallback done) {
  g_signal_connect(box, "response", G_CALLBACK(on_box_response),
                   new Pending<ConfirmCallback>{std::move(done)});
  gtk_widget_show(box);
}

// The page is blocked while its alert/confirm is open; WebKit lets the answer
// come later as long as the dialog is kept alive until webkit_script_dialog_close.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) {
  auto type = webkit_script_dialog_get_dialog_type(dialog);
  // FALSE leaves a prompt to WebKit's own dialog, because the boxes here have no text entry.
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;
  std::string message = webkit_script_dialog_get_message(dialog);
  webkit_script_dialog_ref(dialog);
  auto close = [dialog](bool confirmed) {
    // An alert has no result, and WebKit accepts this call only for confirm and before-unload
    // dialogs. It has to come before the close, which lets the page continue.
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT)
      webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  };
  if (type == WEBKIT_SCRIPT_DIALOG_ALERT)
    show_alert(GTK_WINDOW(parent), message, [close] { close(true); });
  else
    show_confirm(GTK_WINDOW(parent), message, close);
  return TRUE;
}

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer parent) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, GTK_WINDOW(parent), GTK_FILE_CHOOSER_ACTION_OPEN, "_Buka", "_Batal");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                       webkit_file_chooser_request_get_select_multiple(request));
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  // The request must outlive this handler, since the user answers later; the response lambda
  // releases it.
  g_object_ref(request);
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response,
                                                       gpointer data) {
    auto* request = static_cast<WebKitFileChooserRequest*>(data);
    GSList* files = response == GTK_RESPONSE_ACCEPT
                        ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog))
                        : nullptr;
    if (files) {
      GPtrArray* names = g_ptr_array_new_with_free_func(g_free);
      // The file names move into the array, which frees them through g_free; that is why only the
      // list cells are freed below.
      for (GSList* item = files; item; item = item->next) g_ptr_array_add(names, item->data);
      // WebKit expects a null-terminated list: two chosen files make three entries.
      g_ptr_array_add(names, nullptr);
      webkit_file_chooser_request_select_files(request,
                                               reinterpret_cast<const gchar* const*>(names->pdata));
      g_ptr_array_unref(names);
      g_slist_free(files);
    } else {
      // The request needs an ending even without files, so that WebKit knows the choice is over.
      webkit_file_chooser_request_cancel(request);
    }
    g_object_unref(request);
    g_object_unref(dialog);
  }), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return TRUE;
}

// Printing goes through the usual GTK print dialog, which also offers "Print to
// File" as PDF; the page's @page rules decide the paper.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer parent) {
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
    std::fprintf(stderr, "ambarlis: pencetakan gagal: %s\n", error->message);
  }), nullptr);
  webkit_print_operation_run_dialog(operation, GTK_WINDOW(parent));
  // TRUE marks the request as handled; otherwise WebKit would bring up a print dialog of its own.
  return TRUE;
}

}  // namespace

// Letters become two-letter sets, wildcard characters are bracketed to lose their special meaning,
// and the rest is copied: "7z" gives "*.7[zZ]" and "a*" gives "*.[aA][*]".
std::string case_insensitive_pattern(const std::string& extension) {
  std::string pattern = "*.";
  // Unsigned, because isalpha and its relatives are undefined for negative char values.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void choose_file(GtkWindow* parent, const FileChoice& choice, PathCallback done) {
  bool save = choice.kind == FileChoice::Kind::save;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      choice.title.empty() ? nullptr : choice.title.c_str(), parent,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? "_Simpan" : "_Buka", "_Batal");
  auto* file_chooser = GTK_FILE_CHOOSER(chooser);
  // The callback delivers a plain path, so the chooser is limited to files that have one.
  gtk_file_chooser_set_local_only(file_chooser, TRUE);
  gtk_file_chooser_set_select_multiple(file_chooser, FALSE);
  add_filters(file_chooser, choice.filters);
  // GTK allows a suggested name only in save mode, so the default path is ignored when opening.
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    apply_default_path(file_chooser, choice.default_path);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(on_file_response),
                   new Pending<PathCallback>{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void show_alert(GtkWindow* parent, const std::string& message, std::function<void()> done) {
  GtkWidget* box = message_box(parent, GTK_MESSAGE_INFO, message);
  gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
  // The response is dropped, so OK and closing the box both count as dismissing the alert.
  run_box(box, [done = std::move(done)](bool) { done(); });
}

void show_confirm(GtkWindow* parent, const std::string& message, ConfirmCallback done) {
  GtkWidget* box = message_box(parent, GTK_MESSAGE_QUESTION, message);
  gtk_dialog_add_button(GTK_DIALOG(box), "_Batal", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
  // Pressing Enter therefore confirms.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  run_box(box, std::move(done));
}

void attach_page_dialogs(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), parent);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), parent);
  g_signal_connect(view, "print", G_CALLBACK(on_print), parent);
}

}  // namespace ambarlis
