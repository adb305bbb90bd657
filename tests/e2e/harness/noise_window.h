#pragma once
// A window of random pixels: a desktop whose picture compresses badly, so that a copy of
// the screen makes a large PNG (large enough for an incremental clipboard transfer).
#include <X11/Xlib.h>

#include <string>

#include "harness/image.h"

namespace e2e {

class NoiseWindow {
 public:
  // Maps an override-redirect window at r painted with noise from seed, on a connection
  // of its own, and waits until the server has the pixels. Every channel stays within
  // 0x10..0x6F like the fixture's patterns. Throws std::runtime_error without a display.
  NoiseWindow(const std::string& display, Rect r, unsigned seed);
  ~NoiseWindow();
  NoiseWindow(const NoiseWindow&) = delete;
  NoiseWindow& operator=(const NoiseWindow&) = delete;
  const Image& Picture() const { return picture_; }

 private:
  Display* dpy_ = nullptr;
  Image picture_;
};

}  // namespace e2e
