#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/color.h"
#include "raster/geometry.h"
#include "raster/pixel_allocator.h"

class TCanvas;

// A pixel surface: width x height pixels of exact 8-bit red, green and blue, stored
// row by row (pitch == width) as TPixel. New pixels are white.
class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizing keeps every existing pixel at its place; pixels that did not exist are white.
  void SetWidth(int w);
  void SetHeight(int h);
  void SetSize(int w, int h);

  // Takes src's size, pixels and transparency mark; the two stay independent afterwards.
  void Assign(const TBitmap& src);
  // Takes over src's pixels without copying them; src is left empty (0 x 0).
  void TakeOver(TBitmap& src);

  bool Transparent = false;
  TColor TransparentColor = clWhite;

  TCanvas& Canvas();  // created at first use; keeps its pen, brush and position

  // Row y, 0 <= y < Height() (checked in debug builds). Every writable access counts as a
  // write (see Generation).
  TPixel* ScanLine(int y) {
    assert(y >= 0 && y < height_);
    ++generation_;
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  const TPixel* ScanLine(int y) const {
    assert(y >= 0 && y < height_);
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  TPixel* Bits() {
    ++generation_;
    return pixels_.data();
  }
  const TPixel* Bits() const { return pixels_.data(); }
  bool Contains(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Single-pixel access for tests and one-offs; (x, y) must lie inside (checked in debug
  // builds; TCanvas::Pixels clips).
  TColor Pixel(int x, int y) const {
    assert(x >= 0 && x < width_);
    return ToColor(*(ScanLine(y) + x));
  }
  void SetPixel(int x, int y, TColor c) {
    assert(x >= 0 && x < width_);
    *(ScanLine(y) + x) = ToPixel(c);
  }

  // Grows with every access that may write pixels (writable rows, resizing, Assign,
  // TakeOver): while it stays the same, so do the pixels. Lets a copy of the pixels be kept
  // in step without comparing them.
  std::uint64_t Generation() const { return generation_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TPixel, TPixelAllocator<TPixel>> pixels_;
  std::uint64_t generation_ = 0;
  std::unique_ptr<TCanvas> canvas_;
};
