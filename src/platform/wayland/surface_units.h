#pragma once
// A surface's own units against its buffer's pixels: at buffer scale n (a HiDPI output) each
// unit of the surface (its size, input region, pointer positions) is n x n of the buffer's
// pixels, and the program's pixels are the buffer's.
#include <cstdint>

struct SurfaceRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

// The units of the surface that hold any pixel of r (buffer pixels) at that scale (1 or more):
// an input region never loses a pixel of the ink, and a gap beside it loses at most a unit's
// width less one pixel; damage never leaves a changed pixel out.
SurfaceRect ToSurfaceUnits(const SurfaceRect& r, int scale);
