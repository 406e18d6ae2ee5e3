/*
 * Decodes the PNG images built into the program and hands them to the window as its icon list,
 * leaving out an image that cannot be decoded.
 */
#include "window_icons.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "window_icon_data.h"

namespace ambarlis {

namespace {

GdkPixbuf* load_png(const unsigned char* data, unsigned int size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, data, size, &error) && gdk_pixbuf_loader_close(loader, &error)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf, so it needs a reference of its own to survive the release of the
    // loader below.
    if (pixbuf) g_object_ref(pixbuf);
  }
  if (error) {
    std::fprintf(stderr, "ambarlis: ikon tidak terbaca: %s\n", error->message);
    g_error_free(error);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

void set_window_icons(GtkWindow* window) {
  GList* icons = nullptr;
  for (auto [data, size] : {std::pair{icon_png_32, icon_png_32_len},
                            std::pair{icon_png_128, icon_png_128_len},
                            std::pair{icon_png_256, icon_png_256_len}})
    if (GdkPixbuf* pixbuf = load_png(data, size)) icons = g_list_append(icons, pixbuf);
  gtk_window_set_icon_list(window, icons);
  // The window holds its own references, so the list and the ones from load_png are released here.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace ambarlis
