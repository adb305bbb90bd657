#pragma once
// The global hot key Shift+Tab as a passive grab on the root window.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/x11/x11_connection.h"

class X11HotKey {
 public:
  X11HotKey() : X11HotKey(X11Connection(), X11RootWindow()) {}
  X11HotKey(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {}
  ~X11HotKey() = default;  // the grab outlives the object only until Ungrab or the connection ends
  X11HotKey(const X11HotKey&) = delete;
  X11HotKey& operator=(const X11HotKey&) = delete;

  // Passive grab of Shift+Tab on the root window, on every keycode that produces Tab, also with
  // NumLock (its modifier looked up in the modifier mapping), CapsLock and both. Another client
  // holding it (BadAccess) is swallowed silently.
  void Grab();
  void Ungrab();  // all variants, and no more following of the keyboard
  // While grabbed: for a change of the keyboard mapping (core MappingNotify, or the XKB new
  // keyboard or map notify that a client using XKB gets instead), gives the old grabs back and
  // grabs Shift+Tab where Tab now is. True when the event was such a change; for a
  // QAbstractNativeEventFilter, which must still pass the event on.
  bool FollowKeyboard(const xcb_generic_event_t* event);
  // True when at least one key's plain Shift+Tab variant is ours.
  bool Grabbed() const { return !keycodes_.empty(); }
  // True for the KeyPress of the grabbed combination (any lock state); for a QAbstractNativeEventFilter.
  bool Matches(const xcb_generic_event_t* event) const;

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_;
  // Shift and the lock variants, those with NumLock only while NumLock is on a modifier.
  std::array<std::uint16_t, 4> Variants() const;
  void GrabEveryTabKey(const std::vector<xcb_keycode_t>& tab_keys, std::uint16_t num_lock_mask);
  void Release(xcb_keycode_t code);
  void ReleaseAll();

  std::vector<xcb_keycode_t> tab_keys_;  // every key that produced Tab when last grabbed
  std::vector<xcb_keycode_t> keycodes_;  // the Tab keys whose plain Shift variant is ours
  std::uint16_t num_lock_mask_ = 0;
  bool wanted_ = false;  // between Grab and Ungrab
};
