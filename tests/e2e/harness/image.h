#pragma once
// A captured picture: exact 8-bit red, green and blue per pixel, as the core's TColor.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster/color.h"

namespace e2e {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct Image {
  int width = 0, height = 0;
  std::vector<TColor> pixels;  // row by row
  Image() = default;
  Image(int w, int h, TColor fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  TColor At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, TColor c) { pixels[static_cast<size_t>(y) * width + x] = c; }
};

// Colour as "#RRGGBB" for messages.
std::string Hex(TColor c);

// Pixels where a and b differ, outside the excluded rectangles (same-size images).
struct Difference {
  long count = 0;
  std::optional<std::string> first;  // "(x,y) a vs b" of the first one
};
Difference Compare(const Image& a, const Image& b, const std::vector<Rect>& excluded = {});

// Writes img as a binary PPM; false when the file cannot be written.
bool WritePpm(const Image& img, const std::string& path);

// The sub-image at r (must lie inside).
Image Crop(const Image& img, Rect r);

}  // namespace e2e
