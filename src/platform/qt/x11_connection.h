#pragma once
// The X connection and root window of the running Qt application (xcb platform only).
#include <xcb/xcb.h>

#include <string>

// Qt's own connection; nullptr when the application does not run on X11.
xcb_connection_t* X11Connection();
// The root window of Qt's default screen; 0 without X11.
xcb_window_t X11RootWindow();
// The display Qt is connected to (for opening a private connection to the same server).
std::string X11DisplayName();
