/*
 * Reads the connection, root window and display name out of the running Qt application and opens
 * nothing itself. All of them start from one lookup, which gives null without an application or on
 * another platform plugin. Callers then get null, 0, an empty size or, for the name, the DISPLAY
 * variable.
 */
#include "platform/x11/x11_connection.h"

#include <QGuiApplication>
// Xlib after Qt: its macros (None, Bool, ...) would break Qt's headers. Only macros are used
// here, which read the Display that Qt opened.
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/x11/x11_support.h"

namespace {

QNativeInterface::QX11Application* X11App() {
  return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

}  // namespace

xcb_connection_t* X11Connection() {
  auto* app = X11App();
  return app ? app->connection() : nullptr;
}

xcb_window_t X11RootWindow() {
  auto* app = X11App();
  if (!app) return 0;
  // This follows the screen number in the display name: for ":0.1" it is the second screen's root,
  // whereas the fallback below takes the first screen's.
  if (Display* display = app->display()) return static_cast<xcb_window_t>(DefaultRootWindow(display));
  xcb_connection_t* c = app->connection();
  if (!c) return 0;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : 0;
}

X11Size X11RootSize() {
  xcb_connection_t* c = X11Connection();
  const xcb_window_t root = X11RootWindow();
  if (!c || !root) return {};
  const X11Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
  if (!reply) return {};
  return {reply->width, reply->height};
}

std::string X11DisplayName() {
  if (auto* app = X11App())
    if (Display* display = app->display())
      if (const char* name = DisplayString(display)) return name;
  const char* env = std::getenv("DISPLAY");
  return env ? env : "";
}
