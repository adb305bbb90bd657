#pragma once
// A private X server with, optionally, a window manager and a compositing manager.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/xvfb.h"

namespace e2e {

struct ServerOptions {
  int width = 1024;
  int height = 768;
  bool window_manager = false;  // openbox
  bool compositor = false;      // picom, xrender backend, no shadows or fading
  std::vector<std::string> server_args;  // more Xvfb options, e.g. {"-maxbigreqsize", "1"}
  // A screen that xrandr can resize (Xvfb's cannot): Xephyr, shown in an Xvfb of
  // kResizableHostWidth x kResizableHostHeight; the session's display is Xephyr's.
  bool resizable = false;
};
// Xephyr offers screen sizes up to this one.
constexpr int kResizableHostWidth = 1600, kResizableHostHeight = 1200;

class XSession {
 public:
  // Starts everything and waits (with a deadline) until each part is ready; throws otherwise.
  XSession(const ServerOptions& options, const TempDir& dir);
  ~XSession();
  const std::string& DisplayName() const { return name_; }
  const ServerOptions& Options() const { return options_; }
  // The server of the session's display.
  ChildProcess& Server() { return nested_ ? nested_->Process() : server_->Process(); }
  // The window manager, while one runs (nullptr otherwise).
  ChildProcess* WindowManager() { return wm_.get(); }
  // Kills the window manager (SIGKILL, as a crash) and waits until it has gone and the X
  // server has released its selection; false when it does not go.
  bool KillWindowManager();
  // Starts openbox again and waits until it holds the window manager's selection; throws
  // otherwise.
  void StartWindowManager();
  // The same for the compositing manager (picom) and its selection.
  bool KillCompositor();
  void StartCompositor();

 private:
  ServerOptions options_;
  std::string name_;
  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<Xephyr> nested_;  // for a resizable screen, shown on server_
  std::unique_ptr<ChildProcess> wm_, compositor_;
  std::string dir_;
  int wm_starts_ = 0, compositor_starts_ = 0;
};

}  // namespace e2e
