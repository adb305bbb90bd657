#pragma once
// The global hot key Shift+Tab as a passive grab on the root window.
#include <xcb/xcb.h>

#include <cstdint>

#include "platform/x11/x11_connection.h"

class X11HotKey {
 public:
  X11HotKey() : X11HotKey(X11Connection(), X11RootWindow()) {}
  X11HotKey(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {}
  ~X11HotKey() = default;  // the grab outlives the object only until Ungrab or the connection ends
  X11HotKey(const X11HotKey&) = delete;
  X11HotKey& operator=(const X11HotKey&) = delete;

  // Passive grab of Shift+Tab on the root window, also with NumLock (its modifier looked up in the
  // modifier mapping), CapsLock and both. Another client holding it (BadAccess) is swallowed silently.
  void Grab();
  void Ungrab();  // all variants
  // True when at least the plain Shift+Tab variant is ours.
  bool Grabbed() const { return grabbed_; }
  // True for the KeyPress of the grabbed combination (any lock state); for a QAbstractNativeEventFilter.
  bool Matches(const xcb_generic_event_t* event) const;

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_keycode_t keycode_ = 0;
  std::uint16_t num_lock_mask_ = 0;
  bool grabbed_ = false;
};
