#pragma once
// The see-through region of a colour-keyed window as rectangles: every pixel that is not
// exactly the key colour, in runs per row, identical rows merged into taller rectangles.
#include <cstdint>
#include <vector>

#include "raster/color.h"
#include "raster/geometry.h"

// The window's pixels as shown (picture + loupe + toolbar), composed by the caller.
class KeyPixelSource {
 public:
  virtual ~KeyPixelSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Pixels x0..x1-1 of row y into out (TPixel format).
  virtual void ReadRow(int y, int x0, int x1, TPixel* out) const = 0;
};

// Laid out like the window system's rectangle (16-bit origin, 16-bit size) so a list can be
// sent as it is.
struct ShapeRect {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  friend bool operator==(const ShapeRect&, const ShapeRect&) = default;
};

// The rectangles of the non-key pixels of `area` (clipped to the source and to the 16-bit
// coordinate range), in YX-banded order: bands top to bottom, each band's rectangles sharing
// top and height, left to right, never touching. A pixel is key only when its red, green and
// blue equal the key's; the alpha byte is ignored.
std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key, TRect area);
// The same for the whole source.
std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key);

// A region of at most `budget` rectangles (when budget > 0) that holds every pixel of `exact` (a
// YX-banded list) and as few others as the budget allows: `exact` itself when it fits; else its
// bands of fewer than 2, 4, 8 ... rows (half-tone, slanted edges) taken together that many rows
// at a time, with the gaps narrower than that closed within them, at the finest level that fits,
// taller bands and the rows without ink kept as they are; if that is not enough, all rows so.
// YX-banded like the input.
std::vector<ShapeRect> CoverWithin(const std::vector<ShapeRect>& exact, std::size_t budget);

// Which pixels were key when the shape was last sent, so that an area whose see-through pixels
// have not changed need not be sent again (each change of a large shape costs the server a pass
// over all of it). One bit per pixel.
class KeyMaskMemory {
 public:
  // Records every pixel of the source and returns its non-key rectangles, as NonKeyRectangles
  // does, in the same pass over the pixels.
  std::vector<ShapeRect> RecordAll(const KeyPixelSource& src, TPixel key);
  void Record(const KeyPixelSource& src, TPixel key) { RecordAll(src, key); }
  // Records the area's pixels; true when any of them changed between key and not key since the
  // last record, or when nothing comparable was recorded (another size or key, or Forget).
  bool RecordChanges(const KeyPixelSource& src, TPixel key, TRect area);
  void Forget();
  // The non-key rectangles of what was recorded, as NonKeyRectangles gives them.
  std::vector<ShapeRect> Rectangles() const;

 private:
  struct Run {
    std::int32_t left, right;
    friend bool operator==(const Run&, const Run&) = default;
  };
  friend std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key, TRect area);
  // The rectangles of the area, handing each row's runs of non-key pixels to `row` on the way.
  template <class RowFn>
  static std::vector<ShapeRect> Scan(const KeyPixelSource& src, TPixel key, TRect area, RowFn&& row);
  // Stores row y's bits in [left, right) from its runs; true when any bit changed.
  bool StoreRow(std::int32_t y, std::int32_t left, std::int32_t right, const std::vector<Run>& runs);

  int width_ = 0, height_ = 0;
  TPixel key_ = 0;
  bool known_ = false;
  std::size_t stride_ = 0;              // words per row
  std::vector<std::uint64_t> not_key_;  // a set bit: not key; row by row
};

// A KeyPixelSource over a plain pixel buffer (row by row, pitch in pixels).
class PixelBufferSource : public KeyPixelSource {
 public:
  PixelBufferSource(const TPixel* pixels, int width, int height, int pitch)
      : pixels_(pixels), width_(width), height_(height), pitch_(pitch) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void ReadRow(int y, int x0, int x1, TPixel* out) const override;

 private:
  const TPixel* pixels_;
  int width_, height_, pitch_;
};
