/*
 * Brings up an X server and, on request, openbox and picom on it, and lets a test kill and restart
 * these two. The constructor starts the parts in order of dependence and polls until each manager
 * is ready; name_ is the display they and the tests use. The readiness checks open a connection of
 * their own for each poll, so they need no client of the session. A restart is meant to follow the
 * matching Kill method, which waits until the old manager's selection is free.
 */
#include "harness/x_session.h"

#include <X11/Xlib.h>

#include <signal.h>

#include <stdexcept>

#include "harness/wait.h"

namespace e2e {
namespace {

// The window manager and the compositing manager as every session starts them.
const std::vector<std::string> kWindowManager{"openbox", "--sm-disable"};
// The empty configuration file keeps picom from reading one of the user's, which could change what
// the screen shows.
const std::vector<std::string> kCompositor{"picom", "--backend", "xrender", "--config", "/dev/null"};

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Reads the root property or selection that tells a manager is up.
bool WindowManagerReady(const std::string& name) {
  Display* d = XOpenDisplay(name.c_str());
  // A display that cannot be opened yet counts as not ready, so the caller's wait simply polls
  // again.
  if (!d) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                     &data);
  if (data) XFree(data);
  XCloseDisplay(d);
  return n == 1;
}

// Owner of the window manager's selection for screen 0 (None when no manager runs).
Window WindowManagerOwner(const std::string& name) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return None;
  const Window owner = XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False));
  XCloseDisplay(d);
  return owner;
}

bool CompositorReady(const std::string& name) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  const bool owned = XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != None;
  XCloseDisplay(d);
  return owned;
}

}  // namespace

XSession::XSession(const ServerOptions& options, const TempDir& dir) : options_(options) {
  // Without a handler of its own the process would end on the first protocol error. The setting is
  // process-wide, so an XClient made later puts its recording handler in place of this one.
  XSetErrorHandler(IgnoreErrors);
  // For a resizable session this server is only the host, at 1600x1200; the requested width and
  // height go to Xephyr, whose display then replaces name_.
  server_ = std::make_unique<Xvfb>(options.resizable ? kResizableHostWidth : options.width,
                                   options.resizable ? kResizableHostHeight : options.height, options.server_args,
                                   dir.File("xvfb.log"));
  name_ = server_->Display();
  if (options.resizable) {
    nested_ = std::make_unique<Xephyr>(name_, options.width, options.height, dir.File("xephyr.log"));
    name_ = nested_->Display();
  }

  const std::vector<std::pair<std::string, std::string>> env{{"DISPLAY", name_}};
  dir_ = dir.Path();
  if (options.window_manager) {
    wm_ = std::make_unique<ChildProcess>(kWindowManager, env,
                                         dir.File("openbox.log"));
    if (!WaitUntil([&] { return WindowManagerReady(name_); }, 10000ms))
      throw std::runtime_error("openbox did not come up: " + wm_->Log());
  }
  if (options.compositor) {
    compositor_ = std::make_unique<ChildProcess>(kCompositor, env, dir.File("picom.log"));
    if (!WaitUntil([&] { return CompositorReady(name_); }, 10000ms))
      throw std::runtime_error("picom did not come up: " + compositor_->Log());
  }
}

bool XSession::KillWindowManager() {
  if (!wm_) return true;
  wm_->Signal(SIGKILL);
  // On a timeout wm_ is kept, so the process stays owned and the call can be repeated.
  if (!wm_->WaitExit(5000ms)) return false;
  wm_.reset();
  // The server drops the selection when it notices the closed connection, which can be after the
  // process has exited.
  return WaitUntil([&] { return WindowManagerOwner(name_) == None; }, 5000ms);
}

void XSession::StartWindowManager() {
  // The property _NET_SUPPORTING_WM_CHECK outlives a killed manager: only the selection tells.
  ++wm_starts_;
  // The new process starts before the assignment lets go of an old one, and a selection still held
  // would satisfy the wait below at once, so KillWindowManager comes first. The counter gives each
  // restart its own log: openbox-1.log, then openbox-2.log, beside the first openbox.log.
  wm_ = std::make_unique<ChildProcess>(kWindowManager,
                                       std::vector<std::pair<std::string, std::string>>{{"DISPLAY", name_}},
                                       dir_ + "/openbox-" + std::to_string(wm_starts_) + ".log");
  if (!WaitUntil([&] { return WindowManagerOwner(name_) != None; }, 10000ms))
    throw std::runtime_error("openbox did not come up again: " + wm_->Log());
}

bool XSession::KillCompositor() {
  if (!compositor_) return true;
  compositor_->Signal(SIGKILL);
  if (!compositor_->WaitExit(5000ms)) return false;
  compositor_.reset();
  // CompositorReady reads the selection itself, not a property that outlives its owner, so it
  // serves for both the start and the end.
  return WaitUntil([&] { return !CompositorReady(name_); }, 5000ms);
}

void XSession::StartCompositor() {
  ++compositor_starts_;
  compositor_ = std::make_unique<ChildProcess>(
      kCompositor, std::vector<std::pair<std::string, std::string>>{{"DISPLAY", name_}},
      dir_ + "/picom-" + std::to_string(compositor_starts_) + ".log");
  if (!WaitUntil([&] { return CompositorReady(name_); }, 10000ms))
    throw std::runtime_error("picom did not come up again: " + compositor_->Log());
}

XSession::~XSession() {
  // Clients go before the server they are connected to, and Xephyr before its host. The members'
  // declaration order gives the same sequence when the constructor throws and this body does not
  // run.
  compositor_.reset();
  wm_.reset();
  nested_.reset();
  server_.reset();
}

}  // namespace e2e
