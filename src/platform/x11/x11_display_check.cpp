/*
 * Tries the display with a short-lived connection of its own, so it needs no Qt application; `why`
 * is written only on failure.
 */
#include "platform/x11/x11_display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

bool X11DisplayReachable(std::string& why) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    why = "no X display is set (DISPLAY is empty)";
    return false;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // xcb_connect reports failure through the connection's error state, and even a failed connection
  // must be disconnected.
  const bool ok = c && xcb_connection_has_error(c) == 0;
  if (c) xcb_disconnect(c);
  if (!ok) why = std::string("cannot connect to the X display \"") + display + "\"";
  return ok;
}
