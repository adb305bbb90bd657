#include "platform/wayland/surface_units.h"

namespace {

// Rounds towards minus infinity, as the pixel grid does.
std::int32_t FloorDiv(std::int32_t a, std::int32_t b) { return a / b - (a % b != 0 && a < 0); }

}  // namespace

SurfaceRect ToSurfaceUnits(const SurfaceRect& r, int scale) {
  const std::int32_t left = FloorDiv(r.x, scale), top = FloorDiv(r.y, scale);
  const std::int32_t right = -FloorDiv(-(r.x + r.width), scale), bottom = -FloorDiv(-(r.y + r.height), scale);
  return {left, top, right - left, bottom - top};
}
