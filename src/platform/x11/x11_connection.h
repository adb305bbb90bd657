#pragma once
// The X connection and root window of the running Qt application (xcb platform only).
#include <xcb/xcb.h>

#include <string>

// Qt's own connection; nullptr when the application does not run on X11.
xcb_connection_t* X11Connection();
// The root window of Qt's default screen; 0 without X11.
xcb_window_t X11RootWindow();
// The root window's size in pixels now (it follows screen changes); empty without X11 or
// when the server does not answer.
struct X11Size {
  int width = 0, height = 0;
};
X11Size X11RootSize();
// The display Qt is connected to (for opening a private connection to the same server).
std::string X11DisplayName();
