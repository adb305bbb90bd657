#pragma once
// Window states the window manager does not give us: hidden from a root capture, and on top.
#include <xcb/xcb.h>

#include <cstdint>

#include "platform/x11/x11_connection.h"

// The _NET_WM_CM_S<screen> selection has an owner (a compositing manager runs).
bool X11CompositorRunning();
bool X11CompositorRunning(xcb_connection_t* connection, int screen);
// The selection a compositing manager of the root's screen owns (_NET_WM_CM_S<screen>).
xcb_atom_t X11CompositorSelection(xcb_connection_t* connection, xcb_window_t root);

// The frame a window manager reparented the window into (its ancestor just below the root), or 0
// when the window is a child of the root itself or cannot be asked.
xcb_window_t X11FrameOf(xcb_connection_t* connection, xcb_window_t window);

// Hidden: empty bounding shape (on the frame when a window manager reparented the window, else on
// the window) + _NET_WM_WINDOW_OPACITY 0 (on both), which keeps the window out of a root capture
// with or without a compositor. Showing again removes the bounding shape: a key shape in force
// must be set again afterwards.
void X11SetHidden(xcb_window_t window, bool hidden);
void X11SetHidden(xcb_connection_t* connection, xcb_window_t window, bool hidden);

// The time of the latest user input the connection read (a key, a button, a pointer move): a
// window manager judges a request for the focus by it. XCB_CURRENT_TIME before any.
class X11UserTime {
 public:
  // Call from the native event filter with every event.
  void Note(const xcb_generic_event_t* e);
  xcb_timestamp_t Last() const { return last_; }

 private:
  xcb_timestamp_t last_ = XCB_CURRENT_TIME;
};

// Gives the window the keyboard focus. With a window manager (the WM_S<screen> selection has
// an owner) it is asked through _NET_ACTIVE_WINDOW, as by an application at time; without one
// the window sets the input focus itself. A refusal, or a window gone or not viewable, is
// silent.
void X11Activate(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_timestamp_t time);

// Asks compositing managers to draw no shadow beneath the window (and its frame): a shadow of a
// window that covers the screen would dim everything seen through it.
void X11AskForNoShadow(xcb_connection_t* connection, xcb_window_t window);

// Keeps the window on top when no window manager does it: watches the root's children
// (SubstructureNotify on the root) and raises the window when another one is mapped, or raised or
// circulated above it; call Handle() from the native event filter with every event. Our own
// windows (dialogs) and override-redirect windows (menus, drop-down lists) are left where they
// are, and so is everything while a window manager has reparented the window. Another client
// that keeps raising itself above us (one more always-on-top window) is left on top after a few
// rounds, until it is mapped again: two windows that each want the top would restack forever.
class X11StayOnTop {
 public:
  explicit X11StayOnTop(xcb_window_t window) : X11StayOnTop(X11Connection(), X11RootWindow(), window) {}
  X11StayOnTop(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);
  X11StayOnTop(const X11StayOnTop&) = delete;
  X11StayOnTop& operator=(const X11StayOnTop&) = delete;
  void Handle(const xcb_generic_event_t* e);

 private:
  bool IsOurs(xcb_window_t w) const;
  // w, reported on the root (event_window), is another program's window.
  bool Other(xcb_window_t event_window, xcb_window_t w) const;
  void OnMap(const xcb_map_notify_event_t& map);
  void OnConfigure(const xcb_configure_notify_event_t& configure);
  void OnCirculate(const xcb_circulate_notify_event_t& circulate);
  bool Reparented() const;
  // w, a child of the root, lies above the window in the stacking order.
  bool Above(xcb_window_t w) const;
  bool OverrideRedirect(xcb_window_t w) const;
  // Raises the window over `over`, unless the two have been taking turns on top.
  void RaiseOver(xcb_window_t over);

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_window_t window_;
  xcb_window_t parent_ = 0;  // the root, or a window manager's frame; followed by ReparentNotify
  // The window that last went above ours, how often it did within a short spell, and the one
  // left on top after too many turns.
  xcb_window_t rival_ = 0;
  int rival_turns_ = 0;
  std::uint64_t rival_since_ms_ = 0;
  xcb_window_t yielded_to_ = 0;
};
