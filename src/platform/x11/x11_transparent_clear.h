#pragma once
// Clearing an ARGB window to fully transparent pixels in the X server itself.
#include <xcb/xcb.h>

// Writes every pixel of `window` (32 bits deep) with alpha 0 at once, and returns when the
// server has done it. XWayland shows a window's own pixels whatever its shape and opacity say,
// and the toolkit's painting reaches the server only once its event loop runs again. The
// window keeps no background of its own afterwards; its next paint covers it.
void X11ClearToTransparent(xcb_connection_t* connection, xcb_window_t window);
