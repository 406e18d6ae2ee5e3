/*
 * Holds the window open after a close request until the page has answered or used up its time. The
 * first delete-event starts the timer and sends the script; the script's result, the timeout or
 * the page's answer then settles the request. asking_ marks a request in progress, closing_ marks
 * that destruction has begun, and the ways of closing meet in close_now.
 */
#include "window_close.h"

#include <cstdio>

namespace ambarlis {

namespace {

// True when the page had a handler and it accepted the call; the page then
// answers through the channel.
constexpr const char* ask_script =
    "(function () {"
    "  var native = window.__ambarlisNative;"
    "  if (!native || typeof native.closeRequested !== 'function') return false;"
    "  native.closeRequested();"
    "  return true;"
    "})()";

}  // namespace

CloseGuard::CloseGuard(GtkWindow* window, WebKitWebView* view, std::chrono::milliseconds bound)
    : window_(window), view_(view), bound_(bound) {
  handler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
}

CloseGuard::~CloseGuard() { stop_timer(); }

gboolean CloseGuard::on_delete_event(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  auto* self = static_cast<CloseGuard*>(self_ptr);
  if (self->closing_) return FALSE;
  if (self->asking_) return TRUE;  // a second click while the page is flushing
  self->asking_ = true;
  // Started before the script, so a page that never runs it is covered as well; a bound of 5
  // seconds arrives here as 5000.
  self->timer_ = g_timeout_add(static_cast<guint>(self->bound_.count()), on_timeout, self);
  webkit_web_view_evaluate_javascript(self->view_, ask_script, -1, nullptr, nullptr, nullptr,
                                      on_asked, self);
  return TRUE;
}

void CloseGuard::on_asked(GObject* view, GAsyncResult* result, gpointer self_ptr) {
  auto* self = static_cast<CloseGuard*>(self_ptr);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  bool handled = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (error) {
    std::fprintf(stderr, "ambarlis: halaman tidak menjawab permintaan tutup: %s\n", error->message);
    g_error_free(error);
  }
  if (value) g_object_unref(value);
  // The request may have been settled before this result arrives, and then there is nothing left
  // to close.
  if (!handled && self->asking_) self->close_now();
}

gboolean CloseGuard::on_timeout(gpointer self_ptr) {
  auto* self = static_cast<CloseGuard*>(self_ptr);
  // The return value below removes the source, so stop_timer must not see its id again.
  self->timer_ = 0;
  std::fprintf(stderr, "ambarlis: halaman tidak menjawab dalam batas waktu; jendela ditutup\n");
  self->close_now();
  return G_SOURCE_REMOVE;
}

void CloseGuard::answer(bool close) {
  if (!asking_) return;
  if (close) {
    close_now();
    return;
  }
  // The window stays, and the next delete-event asks the page afresh.
  asking_ = false;
  stop_timer();
}

void CloseGuard::wait_for_user() {
  if (asking_) stop_timer();
}

void CloseGuard::close_now() {
  if (closing_) return;
  stop_timer();
  asking_ = false;
  // Set before the destroy, which runs signal handlers at once; a nested call then returns early.
  closing_ = true;
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void CloseGuard::stop_timer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

}  // namespace ambarlis
