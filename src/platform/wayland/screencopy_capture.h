#pragma once
// The picture of the compositor's first output, copied by the compositor itself into memory we
// share with it (zwlr_screencopy_manager_v1, offered by the wlroots compositors). Plain
// libwayland-client on a connection of its own: no toolkit.
//
// The first output, in the order the compositor announces them, is the one XWayland lists
// first, which the toolkit takes for the primary screen when none is marked primary.
#include <chrono>
#include <memory>
#include <string>

#include "raster/bitmap.h"

class ScreencopyCapture {
 public:
  // display: the compositor's socket as WAYLAND_DISPLAY names it (a name in XDG_RUNTIME_DIR or
  // an absolute path); "" for WAYLAND_DISPLAY itself, else wayland-0. deadline: how long one
  // capture, connecting included, may wait for the compositor. Connects at the first capture.
  explicit ScreencopyCapture(std::string display = "",
                             std::chrono::milliseconds deadline = std::chrono::seconds(2));
  ~ScreencopyCapture();
  ScreencopyCapture(const ScreencopyCapture&) = delete;
  ScreencopyCapture& operator=(const ScreencopyCapture&) = delete;

  // Fills dest with the first output's picture, without the cursor; dest must have the output's
  // size in pixels, or that size divided by a whole factor both ways (XWayland's unscaled
  // screen on a HiDPI output), which takes each square of pixels' mean, or the output's size at
  // another ratio the same both ways (a fractional scale), which is resampled. Throws
  // std::runtime_error saying why: no compositor at the socket, one that offers no wl_shm,
  // output or screencopy manager, a copy that fails or does not come within the deadline, an
  // output of another shape, a pixel format that is not read here. The connection is kept for
  // the next capture; a failure drops it, and the next one connects anew.
  void Capture(TBitmap& dest);

 private:
  class Session;
  std::string display_;
  std::chrono::milliseconds deadline_;
  std::unique_ptr<Session> session_;
};
