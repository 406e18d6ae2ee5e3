// Closing the window: the page gets a chance to flush its project before the
// window goes, but a page that never answers cannot keep it open.
//
// The native side asks window.__ambarlisNative.closeRequested(); the page
// answers with the channel op "closeDone" {close}. No handler on the page, a
// failing handler or no answer within the bound all close the window.
// A page that puts a question to the user first sends "closeWait": the bound
// stops, because the user may take longer than it to decide, and only the
// final "closeDone" decides. A hung page never sends it, so the bound holds.
// Thread rules: main thread only.
#pragma once

#include <chrono>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace ambarlis {

inline constexpr std::chrono::seconds close_answer_bound{5};

class CloseGuard {
 public:
  CloseGuard(GtkWindow* window, WebKitWebView* view, std::chrono::milliseconds bound);
  ~CloseGuard();
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;

  // The page's answer; ignored when no close was asked for.
  void answer(bool close);

  // The page is asking the user: wait for its answer without a bound.
  // Ignored when no close was asked for.
  void wait_for_user();

  // Closes without asking the page.
  void close_now();

 private:
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_asked(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_timeout(gpointer self);

  void stop_timer();

  GtkWindow* window_;
  WebKitWebView* view_;
  std::chrono::milliseconds bound_;
  bool asking_ = false;
  bool closing_ = false;
  guint timer_ = 0;
  gulong handler_ = 0;
};

}  // namespace ambarlis
