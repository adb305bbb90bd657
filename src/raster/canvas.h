#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "raster/bitmap.h"
#include "raster/color.h"
#include "raster/geometry.h"
#include "raster/shape_buffers.h"

// Coordinates of canvas operations: any 32-bit position plus or minus a tool's size must
// be representable, so operations take 64-bit values and clip to the surface.
using TCoord = std::int64_t;

// A rectangle in canvas coordinates: Left/Top included, Right/Bottom excluded.
struct TCanvasRect {
  TCoord Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TCanvasRect&, const TCanvasRect&) = default;
};

enum TPenStyle { psSolid, psClear };
enum TPenMode { pmCopy, pmMask, pmMerge };  // new, below AND new, below OR new
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = psSolid;
  int Width = 1;  // 0 and 1: one-pixel lines
  TPenMode Mode = pmCopy;
};

// A brush is a colour or a pattern bitmap tiled from the surface origin.
class TBrush {
 public:
  TColor Color() const { return color_; }
  TBrushStyle Style() const { return style_; }
  // A different value than the current one drops the pattern.
  void SetColor(TColor c);
  void SetStyle(TBrushStyle s);
  // Copies b as the pattern (nullptr removes it); colour becomes clWhite, style bsSolid.
  void SetBitmap(const TBitmap* b);
  bool HasPattern() const { return pattern_w_ > 0; }
  int PatternWidth() const { return pattern_w_; }
  int PatternHeight() const { return pattern_h_; }
  // Pattern pixel for surface pixel (x, y); only valid when HasPattern().
  TPixel PatternAt(std::int64_t x, std::int64_t y) const;
  // The pattern's pixels, PatternWidth() x PatternHeight(), row by row; empty without one.
  const TPixel* PatternBits() const { return pattern_.data(); }
  // The same rows each written twice in a row (stride 2 x PatternWidth()), so that a
  // pattern row read from any start column is contiguous for a whole period.
  const TPixel* PatternRowsTwice() const { return pattern_twice_.data(); }

 private:
  void DropPattern();
  void SwapWithSpare();
  bool SpareHolds(const TBitmap& b) const;
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  int pattern_w_ = 0;
  int pattern_h_ = 0;
  std::vector<TPixel> pattern_;
  std::vector<TPixel> pattern_twice_;
  // The pattern before the current one: the half-tone stamp alternates two patterns at
  // every dot, and taking the earlier one back is a swap rather than a copy.
  int spare_w_ = 0, spare_h_ = 0;
  std::vector<TPixel> spare_;
  std::vector<TPixel> spare_twice_;
};

// Drawing on one bitmap. Every operation clips to the bitmap: nothing outside it is
// ever read or written, whatever the coordinates. Coordinates beyond +-2^40 are taken
// as +-2^40 (far beyond any surface), which keeps all arithmetic exact.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& target) : bitmap_(target) {}

  TPen Pen;
  TBrush Brush;

  // Called with the rectangle (already clipped to the surface) of every change made
  // by a drawing operation; MoveTo changes nothing and reports nothing.
  std::function<void(const TCanvasRect&)> OnChange;

  TBitmap& Bitmap() { return bitmap_; }
  TCoord PenX() const { return pen_x_; }
  TCoord PenY() const { return pen_y_; }
  void MoveTo(TCoord x, TCoord y);
  // One-pixel pen: Bresenham line, end pixel left undrawn. Wide pen: a line Width
  // pixels wide centred on the path, round ends. (x, y) becomes the pen position.
  void LineTo(TCoord x, TCoord y);
  // Ellipse inscribed in the rectangle, filled with the brush (unless bsClear) and
  // outlined with the pen (unless psClear). Pen.Mode applies to fill and outline.
  void Ellipse(TCoord x1, TCoord y1, TCoord x2, TCoord y2);
  // Outline with the pen on the border columns/rows, inside filled with the brush.
  void Rectangle(TCoord x1, TCoord y1, TCoord x2, TCoord y2);
  // Brush colour or pattern, always copy; a bsClear brush paints nothing.
  void FillRect(const TCanvasRect& r);
  void FrameRect(const TCanvasRect& r);  // one-pixel border in the brush
  TColor Pixels(TCoord x, TCoord y) const;  // outside the surface: 0xFFFFFFFF
  void SetPixels(TCoord x, TCoord y, TColor c);  // outside the surface: nothing
  // b 1:1 at (x, y); a transparent b leaves pixels of its TransparentColor out.
  void Draw(TCoord x, TCoord y, const TBitmap& b);
  // b scaled onto r, nearest neighbour.
  void StretchDraw(const TCanvasRect& r, const TBitmap& b);
  // The w x h block at (sx, sy) of src copied to (x, y); only pixels whose source and
  // destination both lie inside their bitmaps are touched.
  void BitBlt(TCoord x, TCoord y, TCoord w, TCoord h, const TBitmap& src, TCoord sx, TCoord sy);
  // The result of Draw(x, y, below) then Draw(x, y, above), in one pass over memory when
  // both have the same size and below carries no transparency mark.
  void DrawLayers(TCoord x, TCoord y, const TBitmap& below, const TBitmap& above);
  // Within area (clipped to the surface): the result of Draw(0, 0, below) then
  // Draw(0, 0, above), where all three have one size and below carries no transparency
  // mark; otherwise the same as DrawLayers(0, 0, below, above) on the whole surface.
  // Writes and reports only the rows and columns whose pixels actually change.
  void ComposeLayers(const TCanvasRect& area, const TBitmap& below, const TBitmap& above);

  // Keeping something in step with the pixels without comparing them: from StartTracking()
  // on, the canvas gathers the bounds of its own changes. Writes that bypass it (rows
  // written directly, a resize, Assign, TakeOver, another canvas) cannot be gathered;
  // TrackedAll() is then false and only a full look at the pixels is right.
  void StartTracking();
  bool TrackedAll() const { return tracking_.on && tracking_.complete && tracking_.generation == bitmap_.Generation(); }
  // Bounds of the changes since StartTracking(); Left == Right when there were none.
  TCanvasRect TrackedChanges() const { return tracking_.changes; }

 private:
  class WriteScope;
  struct Tracking {
    bool on = false;
    bool complete = false;
    std::uint64_t generation = 0;  // the bitmap's after the canvas's last write
    TCanvasRect changes;
  };
  void Changed(const TCanvasRect& clipped);
  Tracking tracking_;
  TShapeBuffers shapes_;  // the rows of this canvas's shapes
  TBitmap& bitmap_;
  TCoord pen_x_ = 0;
  TCoord pen_y_ = 0;
};
