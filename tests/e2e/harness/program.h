#pragma once
// The programs a test runs on its X server: the desktop fixture and Lumiscribe itself.
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/image.h"
#include "support/process.h"
#include "harness/x_client.h"

namespace e2e {

struct Click {
  int button = 0, x = 0, y = 0;
};

// A window painted with a known pattern, standing for the desktop (or, managed, for
// a program's window); it records the presses it receives.
class DesktopFixture {
 public:
  // rect with w == 0: the whole screen. server_repaints: the server itself paints the pattern
  // wherever the window is exposed, at once (see desktop_fixture.cpp).
  DesktopFixture(const std::string& display, const TempDir& dir, const std::string& name, Rect rect,
                 int pattern, bool managed = false, bool server_repaints = false);
  // Repaints with another pattern and waits until the paint has reached the server.
  void SetPattern(int pattern);
  int Pattern() const { return pattern_; }
  std::vector<Click> Clicks() const;
  ChildProcess& Process() { return *process_; }

 private:
  std::string state_, clicks_;
  int pattern_;
  std::unique_ptr<ChildProcess> process_;
};

// Lumiscribe, started on the display with a clean environment; `env` adds to it or
// overrides it (e.g. another QT_SCALE_FACTOR). Its session bus is the test's own, at
// SessionBusAddress: none unless the test starts one there, so programs of tests run in
// parallel never find each other. `args` follow the program's name; `log` names its output.
class Program {
 public:
  Program(const std::string& display, const TempDir& dir, XClient& x,
          const std::vector<std::pair<std::string, std::string>>& env = {},
          const std::vector<std::string>& args = {}, const std::string& log = "lumiscribe.log");
  static std::string SessionBusAddress(const TempDir& dir) { return "unix:path=" + dir.File("bus"); }
  ChildProcess& Process() { return *process_; }
  // Waits until a window of the program is viewable and covers the screen exactly, or with
  // may_overhang at least (under a fractional scale factor it can reach a pixel beyond).
  bool WaitForMainWindow(std::chrono::milliseconds timeout, bool may_overhang = false);
  Window MainWindow() const { return main_; }
  // A viewable window of the program other than the main one and its tooltips. None is
  // expected: the question, the error box and the open lists all show inside the main window.
  std::optional<Window> OtherWindow() const;

 private:
  XClient& x_;
  std::unique_ptr<ChildProcess> process_;
  Window main_ = 0;
};

}  // namespace e2e
