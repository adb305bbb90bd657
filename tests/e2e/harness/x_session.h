#pragma once
// A private X server with, optionally, a window manager and a compositing manager.
#include <memory>
#include <optional>
#include <string>

#include "harness/process.h"

namespace e2e {

struct ServerOptions {
  int display = 0;  // each test its own number, so parallel runs never collide
  int width = 1024;
  int height = 768;
  bool window_manager = false;  // openbox
  bool compositor = false;      // picom, xrender backend, no shadows or fading
};

class XSession {
 public:
  // Starts everything and waits (with a deadline) until each part is ready; throws otherwise.
  XSession(const ServerOptions& options, const TempDir& dir);
  ~XSession();
  const std::string& DisplayName() const { return name_; }
  const ServerOptions& Options() const { return options_; }
  ChildProcess& Server() { return *server_; }

 private:
  ServerOptions options_;
  std::string name_;
  std::unique_ptr<ChildProcess> server_, wm_, compositor_;
};

}  // namespace e2e
