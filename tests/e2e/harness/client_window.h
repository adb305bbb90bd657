#pragma once
// A window of another program on a connection of its own, standing for a terminal or an
// editor: a plain colour; it takes the keyboard focus when pressed (as toolkits do) and
// counts the keys it receives. It can raise itself, once or (an always-on-top window of its
// own kind) whenever another window goes above it.
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "harness/image.h"
#include "raster/color.h"

namespace e2e {

class ClientWindow {
 public:
  // Maps an ordinary (managed) window at r and waits until it is viewable. Throws
  // std::runtime_error without a display.
  ClientWindow(const std::string& display, Rect r, TColor colour);
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  Window Id() const { return window_; }
  // Handles every event received so far: a button press takes the focus.
  void Pump();
  // Presses of the key that types keysym.
  int KeyPresses(unsigned long keysym);
  int ButtonPresses();
  // Raises the window above its siblings (XRaiseWindow), as a program does that wants to be seen.
  void Raise();
  // From now on every Pump raises the window again when another window was restacked or mapped.
  void KeepOnTop();
  // How often another window was restacked or mapped since KeepOnTop (pumps first).
  int Covered();

 private:
  Display* dpy_ = nullptr;
  Window window_ = 0;
  std::vector<unsigned> keys_;  // the keycodes pressed, in order
  int buttons_ = 0;
  bool keep_on_top_ = false;
  int covered_ = 0;
};

}  // namespace e2e
