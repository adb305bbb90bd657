#pragma once
// The desktop fixture's patterns, shared by the fixture program and the tests. Every
// channel stays within 0x10..0x6F, so no pattern pixel is a pen colour (0 or 255 per
// channel), the key colour (192), the toolbar's grey or the loupe's black frame; and two
// consecutive patterns differ at every pixel.
#include "raster/color.h"
#include "harness/image.h"

namespace e2e {

inline TColor FixturePattern(int pattern, int x, int y) {
  const unsigned r = 0x10 + static_cast<unsigned>(x * 7 + y * 13 + pattern * 17) % 64;
  const unsigned g = 0x10 + static_cast<unsigned>(x * 3 + y * 5 + pattern * 29) % 80;
  const unsigned b = 0x10 + static_cast<unsigned>((x ^ y) + pattern * 41) % 96;
  return r | (g << 8) | (b << 16);
}

inline Image FixtureImage(int pattern, int width, int height) {
  Image img(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) img.Set(x, y, FixturePattern(pattern, x, y));
  return img;
}

}  // namespace e2e
