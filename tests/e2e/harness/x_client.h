#pragma once
// The tests' own connection to the X server: screen pixels, XTest input, window queries.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/image.h"

namespace e2e {

// A shape rectangle list of a window (bounding or input), in window coordinates.
using ShapeRects = std::vector<Rect>;

class XClient {
 public:
  // Connects or throws std::runtime_error.
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  Display* Dpy() const { return dpy_; }
  Window Root() const;
  int Width() const;
  int Height() const;

  // The root window's pixels (what the screen shows).
  Image Capture() const { return Capture({0, 0, Width(), Height()}); }
  Image Capture(Rect r) const;

  // XTest input, each call flushed to the server.
  void MoveTo(int x, int y);
  void ButtonDown(int button);
  void ButtonUp(int button);
  void Click(int x, int y, int button = 1);
  void KeyDown(unsigned long keysym);
  void KeyUp(unsigned long keysym);
  void Tap(unsigned long keysym);
  void ShiftTab();
  void SetNumLock(bool on);  // waits until the lock has the state
  bool NumLockOn() const;
  void SetCapsLock(bool on);
  bool CapsLockOn() const;

  // Windows: viewable top-level-client windows whose _NET_WM_PID is pid.
  std::vector<Window> WindowsOfPid(long pid) const;
  std::optional<std::string> WindowName(Window w) const;
  // The window that has the keyboard focus (None when none).
  Window Focus() const;
  // The names of its _NET_WM_WINDOW_TYPE atoms.
  std::vector<std::string> WindowTypes(Window w) const;
  bool Viewable(Window w) const;
  Rect RootGeometry(Window w) const;  // position in root coordinates and size
  // The ancestor of w that is a child of the root (the frame under a window manager).
  Window TopLevel(Window w) const;
  // True when a lies above b in the root's stacking order (compares their top-levels).
  bool IsAbove(Window a, Window b) const;
  std::optional<ShapeRects> BoundingShape(Window w) const;  // nullopt: not shaped
  std::optional<ShapeRects> InputShape(Window w) const;

  // A passive grab of Shift+Tab on the root from this client, with the NumLock/CapsLock
  // variants; false when another client holds it (BadAccess). Kept until UngrabShiftTab.
  bool GrabShiftTab();
  void UngrabShiftTab();

  // Property changes of a window: select them once, then count those of one property
  // (every queued event is read at each call).
  void SelectPropertyEvents(Window w);
  long PropertyChanges(const std::string& atom);
  bool HasProperty(Window w, const std::string& atom) const;

  // Owner of the compositing manager's selection for screen 0.
  bool CompositorRunning() const;
  // The window that owns a selection ("CLIPBOARD", "PRIMARY"); None when nobody does.
  Window SelectionOwner(const std::string& selection) const;

 private:
  unsigned NumLockMask() const;
  std::vector<Atom> changed_;
  Display* dpy_ = nullptr;
};

}  // namespace e2e
