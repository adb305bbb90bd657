/*
 * Resizes, copies and hands over whole pixel buffers. Each real change also raises the generation,
 * which tells a canvas tracking its own writes that pixels changed elsewhere. Row pointers
 * obtained earlier may dangle afterwards.
 */
#include "raster/bitmap.h"

#include <algorithm>

#include "raster/canvas.h"

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height) { SetSize(width, height); }
TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int w) { SetSize(w, height_); }
void TBitmap::SetHeight(int h) { SetSize(width_, h); }

void TBitmap::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width_ && h == height_) return;
  // Allocated before any member changes, so a failed allocation leaves the bitmap intact.
  std::vector<TPixel, TPixelAllocator<TPixel>> resized(static_cast<std::size_t>(w) * h, ToPixel(clWhite));
  const int keep_w = std::min(w, width_);
  const int keep_h = std::min(h, height_);
  // Row offsets differ with the widths: going from 4x3 to 6x2, row 1 moves from index 4 to index
  // 6.
  for (int y = 0; y < keep_h; ++y)
    std::copy_n(pixels_.data() + static_cast<std::size_t>(y) * width_, keep_w,
                resized.data() + static_cast<std::size_t>(y) * w);
  pixels_.swap(resized);
  ++generation_;
  width_ = w;
  height_ = h;
}

void TBitmap::Assign(const TBitmap& src) {
  if (&src == this) return;
  pixels_ = src.pixels_;
  ++generation_;
  width_ = src.width_;
  height_ = src.height_;
  Transparent = src.Transparent;
  TransparentColor = src.TransparentColor;
}

void TBitmap::TakeOver(TBitmap& src) {
  // Without this check, the clearing below would wipe the bitmap's own pixels.
  if (&src == this) return;
  pixels_.swap(src.pixels_);
  ++generation_;
  ++src.generation_;
  width_ = src.width_;
  height_ = src.height_;
  Transparent = src.Transparent;
  TransparentColor = src.TransparentColor;
  src.pixels_.clear();
  src.width_ = src.height_ = 0;
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}
