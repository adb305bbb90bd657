#pragma once
// A private Xvfb for one test, on a display the server picks itself (-displayfd): tests run
// in parallel never meet on one server, and no list of display numbers is kept. Stopped
// (killed if it lingers) when the object goes.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

// A display no Xvfb started here can be on (-displayfd picks numbers below 65536 - 6000):
// for a test that points a client somewhere other than its own server.
inline constexpr const char* kDisplayWithoutServer = ":65000";

class Xvfb {
 public:
  // options go on the server's command line after the screen (e.g. {"-extension", "MIT-SHM"});
  // the server's output goes to log_path. Throws std::runtime_error when no server comes up
  // in time.
  Xvfb(int width, int height, const std::vector<std::string>& options = {},
       const std::string& log_path = "/dev/null");

  // ":N"
  const std::string& Display() const { return display_; }
  pid_t Pid() const { return process_->Pid(); }
  ChildProcess& Process() { return *process_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};

// Xephyr in a window on the display `host`: a screen that xrandr -s can resize, which Xvfb's
// cannot, to any of the sizes Xephyr offers (up to 1600 x 1200; the host must be that large).
// Started and stopped as Xvfb is.
class Xephyr {
 public:
  Xephyr(const std::string& host, int width, int height, const std::string& log_path = "/dev/null");

  const std::string& Display() const { return display_; }
  ChildProcess& Process() { return *process_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};
