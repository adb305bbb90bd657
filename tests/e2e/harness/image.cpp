/*
 * Compares, prints, saves and crops in-memory pictures whose pixels hold red in the low byte,
 * green in the next and blue in the third. Compare words its first difference through Hex, so
 * messages show colours red first. The functions share no state and leave their input pictures
 * unchanged.
 */
#include "harness/image.h"

#include <cstdio>

namespace e2e {

std::string Hex(TColor c) {
  char buf[16];
  // Red is the low byte, so 0x0000FF prints as "#FF0000".
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

Difference Compare(const Image& a, const Image& b, const std::vector<Rect>& excluded) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    // Minus one, not zero: unequal sizes must not pass for equal pictures, and b could not be read
    // at a's coordinates.
    d.count = -1;
    d.first = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " vs " +
              std::to_string(b.width) + "x" + std::to_string(b.height);
    return d;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      bool skip = false;
      for (const Rect& r : excluded) skip = skip || r.Contains(x, y);
      if (skip || a.At(x, y) == b.At(x, y)) continue;
      if (d.count++ == 0)
        d.first = std::string("(").append(std::to_string(x)) + "," + std::to_string(y) + ") " + Hex(a.At(x, y)) + " vs " +
                  Hex(b.At(x, y));
    }
  }
  return d;
}

bool WritePpm(const Image& img, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", img.width, img.height);
  for (TColor c : img.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                  static_cast<unsigned char>(c >> 16)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

Image Crop(const Image& img, Rect r) {
  Image out(r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) out.Set(x, y, img.At(r.x + x, r.y + y));
  return out;
}

}  // namespace e2e
