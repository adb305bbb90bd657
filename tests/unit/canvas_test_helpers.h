#pragma once
// Small surfaces for pixel-exact canvas tests: a picture is one string per row, one
// character per pixel.
#include <map>
#include <string>
#include <vector>

#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace canvas_test {

inline const std::map<char, TColor>& Legend() {
  static const std::map<char, TColor> legend = {
      {'.', clWhite}, {'#', clBlack}, {'R', clRed}, {'B', clBlue}, {'G', clLime},
      {'S', clSilver}, {'Y', clYellow}, {'F', clFuchsia}, {'A', clAqua}};
  return legend;
}

inline char Letter(TColor c) {
  for (const auto& [ch, color] : Legend())
    if (color == c) return ch;
  return '?';
}

inline std::vector<std::string> Picture(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) row += Letter(b.Pixel(x, y));
    rows.push_back(row);
  }
  return rows;
}

// A bitmap holding the picture.
inline void Paint(TBitmap& b, const std::vector<std::string>& rows) {
  b.SetSize(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Legend().at(rows[y][x]));
}

inline void Fill(TBitmap& b, TColor c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, c);
}

inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Every pixel of the surface keeps its opaque alpha byte.
inline bool AllOpaque(const TBitmap& b) {
  for (int i = 0; i < b.Width() * b.Height(); ++i)
    if ((b.Bits()[i] & kOpaque) != kOpaque) return false;
  return true;
}

}  // namespace canvas_test
