/*
 * Puts one window on an X connection of its own and tallies the input that reaches it. Nothing
 * runs in the background: events wait in the connection's queue until Pump drains it, so a press
 * takes the focus only once something pumps. The counting methods pump first, which lets a test
 * poll them directly. After KeepOnTop the same loop also hears of other top-level windows and
 * raises this one again.
 */
#include "harness/client_window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

#include "harness/wait.h"

namespace e2e {

ClientWindow::ClientWindow(const std::string& display, Rect r, TColor colour) {
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) throw std::runtime_error("cannot open display " + display);
  const int screen = DefaultScreen(dpy_);
  XSetWindowAttributes attrs{};
  // TColor keeps red in its low byte while the pixel wants it in the high one, so 0x405060 becomes
  // 0x605040.
  attrs.background_pixel = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  attrs.event_mask = KeyPressMask | ButtonPressMask | StructureNotifyMask;
  window_ = XCreateWindow(dpy_, RootWindow(dpy_, screen), r.x, r.y, r.w, r.h, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWEventMask, &attrs);
  XStoreName(dpy_, window_, "client-window");
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = r.x, hints.y = r.y, hints.width = r.w, hints.height = r.h;
  XSetWMNormalHints(dpy_, window_, &hints);
  XWMHints wm{};
  wm.flags = InputHint;
  wm.input = True;
  XSetWMHints(dpy_, window_, &wm);
  XMapWindow(dpy_, window_);
  XSync(dpy_, False);
  // A window manager may map the window later than the request, so the XSync above does not prove
  // that it is viewable.
  const bool viewable = WaitUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy_, window_, &a) && a.map_state == IsViewable;
  });
  if (!viewable) throw std::runtime_error("the client window never became viewable");
}

ClientWindow::~ClientWindow() {
  if (dpy_) XCloseDisplay(dpy_);
}

void ClientWindow::Pump() {
  bool covered = false;
  while (XPending(dpy_)) {
    XEvent e;
    XNextEvent(dpy_, &e);
    if (e.type == KeyPress) keys_.push_back(e.xkey.keycode);
    if (e.type == ButtonPress) {
      ++buttons_;
      // The press's own timestamp lets the server ignore this request if the focus has changed
      // more recently.
      XSetInputFocus(dpy_, window_, RevertToParent, e.xbutton.time);
      XFlush(dpy_);
    }
    // The window's own raise is reported through the root too; counting it would make each Raise
    // cause the next.
    if (e.type == ConfigureNotify && e.xconfigure.event != window_ && e.xconfigure.window != window_) covered = true;
    if (e.type == MapNotify && e.xmap.event != window_ && e.xmap.window != window_) covered = true;
  }
  // One Pump adds at most one to the count, however many windows moved.
  if (keep_on_top_ && covered) {
    ++covered_;
    Raise();
  }
}

int ClientWindow::Covered() {
  Pump();
  return covered_;
}

void ClientWindow::KeepOnTop() {
  keep_on_top_ = true;
  XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
  Raise();
}

int ClientWindow::KeyPresses(unsigned long keysym) {
  Pump();
  // Keys are compared as keycodes, so a shifted press of the same key counts as well.
  const unsigned code = XKeysymToKeycode(dpy_, keysym);
  return static_cast<int>(std::count(keys_.begin(), keys_.end(), code));
}

int ClientWindow::ButtonPresses() {
  Pump();
  return buttons_;
}

void ClientWindow::Raise() {
  XRaiseWindow(dpy_, window_);
  XSync(dpy_, False);
}

}  // namespace e2e
