// The product's icons, built into the executable so that the window has them
// without an installed icon theme.
#pragma once

#include <gtk/gtk.h>

namespace ambarlis {

void set_window_icons(GtkWindow* window);

}  // namespace ambarlis
