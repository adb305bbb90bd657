#pragma once
// A private Xvfb for one test: started on the first free display of :40 to :49 (or of the range
// given), stopped (and killed if it lingers) when the object goes.
#include <sys/types.h>
#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class XvfbServer {
 public:
  // Both throw std::runtime_error when no server comes up in time.
  XvfbServer(int width, int height) : XvfbServer(40, 49, width, height) {}
  XvfbServer(int first_display, int last_display, int width, int height);
  // With more options on the server's command line (e.g. {"-extension", "MIT-SHM"}).
  XvfbServer(int width, int height, std::vector<std::string> options) : XvfbServer(40, 49, width, height, std::move(options)) {}
  XvfbServer(int first_display, int last_display, int width, int height, std::vector<std::string> options);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& Display() const { return display_; }
  pid_t Pid() const { return pid_; }

 private:
  void Stop();
  pid_t pid_ = -1;
  std::string display_;
};

struct XcbDisconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// A new client connection to the server; throws when it fails.
XcbConnection Connect(const XvfbServer& server);
