#pragma once
// Reading the screen's pixels from the root window.
#include <xcb/xcb.h>

#include "raster/bitmap.h"

class X11ShmStrips;

// Reads the root window's pixels of (0, 0, dest.Width(), dest.Height()) into dest (TPixel format of
// core/color.h). With wait_until_quiet, first waits until the root's DAMAGE (raw rectangles level)
// has been quiet for ~30 ms, capped at ~200 ms, so the windows beneath have repainted.
// Throws std::runtime_error with a readable message on any X failure.
// Uses a private connection to Qt's display, so that waiting never takes events from Qt, and
// memory shared with the server (kept for the next capture) where the server allows it.
// Pixels of every TrueColor depth (16, 24, 30 ...) and of a colour map are read; a screen whose
// pixels hold no readable colour fails once, and later captures leave dest as it is.
void X11CaptureRoot(TBitmap& dest, bool wait_until_quiet);
// The same on a given connection; it must not be one whose events somebody else reads.
void X11CaptureRoot(xcb_connection_t* connection, xcb_window_t root, TBitmap& dest, bool wait_until_quiet);
// The same, the pixels passed through `strips` (made on the same connection) when they are
// usable, else through the socket; nullptr: through the socket. Strips whose request fails are
// disabled and the capture is taken again through the socket.
void X11CaptureRoot(xcb_connection_t* connection, xcb_window_t root, TBitmap& dest, bool wait_until_quiet,
                    X11ShmStrips* strips);
// The size of each shared strip a capture of a screen `width` pixels wide asks for.
std::size_t X11CaptureStripBytes(int width);
