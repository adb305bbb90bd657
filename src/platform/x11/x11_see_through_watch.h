#pragma once
// Events after which the see-through must be made again: our window moved to another parent (a
// window manager came or went, and the shape on the old frame went with it); a frame's shape
// was removed by someone else (a manager resets its frame when the client's shape changes); or
// the compositing manager's selection changed owner (the window's alpha shows only while one
// runs).
#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"

class X11SeeThroughWatch {
 public:
  enum class Change { kNone, kParent, kShapeRemoved, kCompositor };

  explicit X11SeeThroughWatch(xcb_window_t window) : X11SeeThroughWatch(X11Connection(), X11RootWindow(), window) {}
  // Asks the server for the compositing manager's selection changes on the root's screen.
  X11SeeThroughWatch(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);

  Change Classify(const xcb_generic_event_t* event) const;

 private:
  xcb_window_t window_;
  xcb_atom_t compositor_selection_ = XCB_ATOM_NONE;
  std::uint8_t selection_notify_ = 0;  // the XFixes event code, 0 without the extension
  std::uint8_t shape_notify_ = 0;      // the SHAPE event code, 0 without the extension
};
