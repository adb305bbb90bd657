#pragma once
// See-through and click-through wherever a window pixel is exactly the key colour, as the
// window system gives it. Made by the window system for the attached window, of one kind for
// good: for a window whose alpha a compositing manager shows, or not (window_system.h).
#include "platform/colorkey_region.h"  // KeyPixelSource
#include "raster/color.h"
#include "raster/geometry.h"

class KeyShape {
 public:
  virtual ~KeyShape() = default;

  virtual void SetAll(const KeyPixelSource& src, TPixel key) = 0;  // whole window
  // Only area changed; nothing need be sent when its see-through pixels are the same as before.
  virtual void Update(const KeyPixelSource& src, TPixel key, TRect area) = 0;
  virtual void Clear() = 0;  // no shape at all: the whole window opaque and clickable
};
