#pragma once
// A headless sway session of the test's own, with XWayland and the desktop portal, in a mount
// and network namespace of its own: a private /tmp, so that XWayland's display :0, its sockets
// and the portal's picture file never meet another session's.
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

class SwaySession {
 public:
  SwaySession();
  ~SwaySession();

  // Starts sway (1280 x 800, `config` added to its configuration), lets root's X clients into
  // its XWayland, and starts the session bus, PipeWire and the portal. Returns "" when all is
  // up, or why this machine cannot run the session at all (a reason to skip); a session that
  // should run but does not fails the test.
  std::string Start(const std::string& config);

  // Runs argv inside the session as a client of it, as root, with the session's environment.
  std::unique_ptr<ChildProcess> Run(const std::vector<std::string>& argv, const std::string& log = "/dev/null");
  // The same, waited for; its exit status, or -1 when it did not end within the time.
  int RunToEnd(const std::vector<std::string>& argv, int timeout_ms = 10000);

  // A file of the test's folder (seen alike inside and outside the session).
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The output's picture as grim takes it, written to File(name); false when grim failed.
  bool Grim(const std::string& name);

 private:
  std::vector<std::string> InNamespace(const std::vector<std::string>& argv, bool as_nobody,
                                       const std::vector<std::string>& env) const;
  std::vector<std::string> ClientEnvironment() const;

  TempDir dir_;
  std::unique_ptr<ChildProcess> holder_;
  std::string holder_pid_;  // the process whose namespaces the session lives in
  std::string wayland_socket_, sway_socket_;
  // Stopped in the reverse order of their start.
  std::vector<std::unique_ptr<ChildProcess>> services_;
};
