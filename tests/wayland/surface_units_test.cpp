#include "platform/wayland/surface_units.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const SurfaceRect& r, std::ostream* os) {
  *os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

struct UnitsCase {
  SurfaceRect pixels;
  int scale;
  SurfaceRect units;
};

// A rectangle of buffer pixels read as surface units at scale 2 would lie twice as far from the
// corner and be twice its size; one that starts or ends on an odd pixel must keep that pixel.
TEST(SurfaceUnits, EveryPixelOfTheRectangleLiesInTheUnitsAndNoWholeUnitMore) {
  const UnitsCase cases[] = {
      {{10, 20, 30, 40}, 1, {10, 20, 30, 40}},  // scale 1: the same
      {{10, 20, 30, 40}, 2, {5, 10, 15, 20}},   // whole units
      {{11, 21, 1, 1}, 2, {5, 10, 1, 1}},       // one odd pixel: its unit
      {{11, 20, 2, 2}, 2, {5, 10, 2, 1}},       // across a unit's edge: both units
      {{0, 0, 1279, 799}, 2, {0, 0, 640, 400}},
      {{-3, -1, 2, 1}, 2, {-2, -1, 2, 1}},      // left of the corner: rounded away from it
      {{7, 8, 3, 3}, 3, {2, 2, 2, 2}},          // scale 3: pixels 7-9 in units 2-3
      {{4, 4, 0, 0}, 2, {2, 2, 0, 0}},          // empty stays empty
  };
  for (const UnitsCase& c : cases) {
    const SurfaceRect got = ToSurfaceUnits(c.pixels, c.scale);
    EXPECT_EQ(got, c.units) << c.pixels.x << "," << c.pixels.y << " " << c.pixels.width << "x" << c.pixels.height
                            << " at scale " << c.scale;
    // Each pixel's unit lies inside.
    for (int y = c.pixels.y; y < c.pixels.y + c.pixels.height; ++y)
      for (int x = c.pixels.x; x < c.pixels.x + c.pixels.width; ++x) {
        const int ux = (x - (x < 0 ? c.scale - 1 : 0)) / c.scale, uy = (y - (y < 0 ? c.scale - 1 : 0)) / c.scale;
        EXPECT_TRUE(ux >= got.x && ux < got.x + got.width && uy >= got.y && uy < got.y + got.height) << x << "," << y;
      }
  }
}

}  // namespace
