#include "raster/canvas.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "raster/raster_blitter.h"
#include "raster/raster_copy.h"
#include "raster/raster_ellipse.h"
#include "raster/raster_line.h"
#include "raster/raster_math.h"

using raster::ClampFar;

// ---- Brush ----

void TBrush::SetColor(TColor c) {
  if (c != color_) DropPattern();
  color_ = c;
}

void TBrush::SetStyle(TBrushStyle s) {
  if (s != style_) DropPattern();
  style_ = s;
}

void TBrush::SwapWithSpare() {
  pattern_.swap(spare_);
  pattern_twice_.swap(spare_twice_);
  std::swap(pattern_w_, spare_w_);
  std::swap(pattern_h_, spare_h_);
}

void TBrush::DropPattern() {
  if (pattern_w_ == 0) return;
  SwapWithSpare();
  pattern_w_ = pattern_h_ = 0;
}

bool TBrush::SpareHolds(const TBitmap& b) const {
  if (spare_w_ != b.Width() || spare_h_ != b.Height()) return false;
  const std::size_t n = static_cast<std::size_t>(spare_w_) * spare_h_;
  const TPixel* src = b.Bits();
  if (std::memcmp(src, spare_.data(), n * sizeof(TPixel)) == 0) return true;  // the usual, opaque pixels
  for (std::size_t i = 0; i < n; ++i)
    if ((src[i] | kOpaque) != spare_[i]) return false;
  return true;
}

void TBrush::SetBitmap(const TBitmap* b) {
  if (!b || b->Width() == 0 || b->Height() == 0) {
    DropPattern();
  } else if (SpareHolds(*b)) {
    SwapWithSpare();
  } else {
    if (pattern_w_ > 0) SwapWithSpare();  // the current pattern becomes the spare
    const std::size_t w = static_cast<std::size_t>(b->Width()), h = static_cast<std::size_t>(b->Height());
    pattern_.resize(w * h);
    pattern_twice_.resize(2 * w * h);
    for (std::size_t y = 0; y < h; ++y) {
      const TPixel* src = b->ScanLine(static_cast<int>(y));
      TPixel* row = pattern_.data() + y * w;
      TPixel* twice = pattern_twice_.data() + y * 2 * w;
      for (std::size_t x = 0; x < w; ++x) row[x] = twice[x] = twice[x + w] = src[x] | kOpaque;
    }
    pattern_w_ = b->Width();
    pattern_h_ = b->Height();
  }
  color_ = clWhite;
  style_ = bsSolid;
}

TPixel TBrush::PatternAt(std::int64_t x, std::int64_t y) const {
  const std::int64_t px = raster::Mod(x, pattern_w_), py = raster::Mod(y, pattern_h_);
  return pattern_[static_cast<std::size_t>(py * pattern_w_ + px)];
}

// ---- Canvas ----

namespace {

bool Has(const TPen& pen) { return pen.Style != psClear; }
bool Has(const TBrush& brush) { return brush.Style() != bsClear; }

// Rows [top, bottom) of a shape limited to the surface.
std::int64_t FirstRow(std::int64_t top) { return std::max<std::int64_t>(top, 0); }
std::int64_t EndRow(std::int64_t bottom, const TBitmap& b) { return std::min<std::int64_t>(bottom, b.Height()); }

// The same columns [l, r) on every row.
struct TRectRows {
  std::int64_t l, r;
  bool Row(std::int64_t, std::int64_t& left, std::int64_t& right) const {
    left = l;
    right = r;
    return l < r;
  }
};

void PaintRect(TBitmap& b, TDirty& dirty, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t btm,
               const TPaint& paint) {
  PaintRows(b, dirty, t, btm, TRectRows{l, r}, paint);
}

// The part of span [l, r) outside [il, ir), in at most two pieces.
template <class Paint>
void PaintOutside(std::int64_t l, std::int64_t r, std::int64_t il, std::int64_t ir, Paint&& paint) {
  if (il >= ir || il >= r || ir <= l) {
    paint(l, r);
    return;
  }
  if (l < il) paint(l, il);
  if (ir < r) paint(ir, r);
}

}  // namespace

// Brackets every drawing operation for the change tracking: a write to the bitmap since the
// canvas's own last one came from elsewhere, while the operation's own writes are covered
// by what it reports. One cut short by an exception may have written pixels it never reported.
class TCanvas::WriteScope {
 public:
  explicit WriteScope(TCanvas& canvas) : canvas_(canvas), exceptions_(std::uncaught_exceptions()) {
    Tracking& t = canvas_.tracking_;
    if (t.on && canvas_.bitmap_.Generation() != t.generation) t.complete = false;
  }
  ~WriteScope() {
    Tracking& t = canvas_.tracking_;
    if (std::uncaught_exceptions() > exceptions_) t.complete = false;
    t.generation = canvas_.bitmap_.Generation();
  }
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;

 private:
  TCanvas& canvas_;
  int exceptions_;
};

void TCanvas::StartTracking() {
  tracking_.on = true;
  tracking_.complete = true;
  tracking_.generation = bitmap_.Generation();
  tracking_.changes = {};
}

void TCanvas::Changed(const TCanvasRect& clipped) {
  if (tracking_.on) {
    TCanvasRect& c = tracking_.changes;
    c = c.Left >= c.Right ? clipped
                          : TCanvasRect{std::min(c.Left, clipped.Left), std::min(c.Top, clipped.Top),
                                        std::max(c.Right, clipped.Right), std::max(c.Bottom, clipped.Bottom)};
  }
  if (OnChange) OnChange(clipped);
}

void TCanvas::MoveTo(TCoord x, TCoord y) {
  pen_x_ = ClampFar(x);
  pen_y_ = ClampFar(y);
}

namespace {

// The one-pixel line's pixels, each written as a span of one.
void PaintThinLine(TBitmap& b, TDirty& dirty, TCoord x0, TCoord y0, TCoord x1, TCoord y1, const TPaint& paint) {
  WithRop(paint.mode, [&](auto rop) {
    ForEachLinePixel(x0, y0, x1, y1, b.Width(), b.Height(), [&](std::int64_t px, std::int64_t py) {
      WriteSpan<decltype(rop)::value>(b.ScanLine(static_cast<int>(py)) + px, 1, px, py, paint);
      dirty.Add(px, py, px + 1, py + 1);
    });
  });
}

}  // namespace

void TCanvas::LineTo(TCoord x, TCoord y) {
  WriteScope scope(*this);
  x = ClampFar(x);
  y = ClampFar(y);
  const TCoord x0 = pen_x_, y0 = pen_y_;
  pen_x_ = x;
  pen_y_ = y;
  if (!Has(Pen)) return;
  TBitmap& b = bitmap_;
  TDirty dirty;
  const TPaint paint = SolidPaint(Pen.Color, Pen.Mode);
  if (Pen.Width <= 1) {
    PaintThinLine(b, dirty, x0, y0, x, y, paint);
  } else {
    TRowSpans& rows = shapes_.rows;
    CapsuleSpans(x0, y0, x, y, Pen.Width, b.Width(), b.Height(), shapes_.disc, rows);
    const std::int64_t reach = Pen.Width / 2 + 1;
    PrefetchRect(b, std::min(x0, x) - reach, rows.Top(), std::max(x0, x) + reach, rows.Bottom());
    PaintRows(b, dirty, rows.Top(), rows.Bottom(), rows, paint);
  }
  if (!dirty.Empty()) Changed(dirty.Rect());
}

namespace {

// Far corners clamped and reversed ones swapped; false when the rectangle is empty.
bool NormalizeCorners(TCoord& x1, TCoord& y1, TCoord& x2, TCoord& y2) {
  x1 = ClampFar(x1);
  y1 = ClampFar(y1);
  x2 = ClampFar(x2);
  y2 = ClampFar(y2);
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  return x1 != x2 && y1 != y2;
}

// What an ellipse is drawn with: the surface, the canvas's row buffers, the fill (brush)
// and the outline (pen), each given or not.
struct TShapeJob {
  TBitmap& b;
  TShapeBuffers& tables;
  TDirty& dirty;
  TPaint brush, pen;
  bool fill, outline;
};

// A one-pixel outline is the shape's pixels with a 4-neighbour outside it; the fill is the
// rest, so outline and fill cover exactly the pixels of a fill alone.
void EllipseThinOutline(const TShapeJob& job, const TEllipseRows& shape, std::int64_t first, std::int64_t end) {
  auto pen = [&job](std::int64_t y) {
    return [&job, y](std::int64_t l, std::int64_t r) { PaintSpan(job.b, job.dirty, y, l, r, job.pen); };
  };
  std::int64_t l, r, ul, ur, dl, dr;
  for (std::int64_t y = first; y < end; ++y) {
    if (!shape.Row(y, l, r)) continue;
    std::int64_t il = l + 1, ir = r - 1;
    if (shape.Row(y - 1, ul, ur) && shape.Row(y + 1, dl, dr)) {
      il = std::max({il, ul, dl});
      ir = std::min({ir, ur, dr});
    } else {
      ir = il;
    }
    if (job.fill && il < ir) PaintSpan(job.b, job.dirty, y, il, ir, job.brush);
    PaintOutside(l, r, il, ir, pen(y));
  }
}

// A wide outline is centred on the curve: the ring between the ellipse grown by half the
// width and the ellipse shrunk by the other half; the fill is the inner one.
void EllipseWideOutline(const TShapeJob& job, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                        int pen_width) {
  const std::int64_t grow = pen_width / 2, shrink = pen_width - grow;
  const std::int64_t w = x2 - x1, h = y2 - y1;
  const TEllipseRows outer(x1 - grow, y1 - grow, w + 2 * grow, h + 2 * grow, job.tables.ellipse);
  const bool has_inner = w > 2 * shrink && h > 2 * shrink;
  const TEllipseRows inner(x1 + shrink, y1 + shrink, has_inner ? w - 2 * shrink : 1, has_inner ? h - 2 * shrink : 1,
                           job.tables.inner);
  std::int64_t l, r;
  for (std::int64_t y = FirstRow(y1 - grow), e = EndRow(y2 + grow, job.b); y < e; ++y) {
    if (!outer.Row(y, l, r)) continue;
    std::int64_t il = 0, ir = 0;
    if (has_inner && inner.Row(y, il, ir) && job.fill) PaintSpan(job.b, job.dirty, y, il, ir, job.brush);
    PaintOutside(l, r, il, ir,
                 [&](std::int64_t pl, std::int64_t pr) { PaintSpan(job.b, job.dirty, y, pl, pr, job.pen); });
  }
}

}  // namespace

void TCanvas::Ellipse(TCoord x1, TCoord y1, TCoord x2, TCoord y2) {
  WriteScope scope(*this);
  if (!NormalizeCorners(x1, y1, x2, y2)) return;
  TDirty dirty;
  const TShapeJob job{bitmap_, shapes_, dirty, BrushPaint(Brush, Pen.Mode), SolidPaint(Pen.Color, Pen.Mode),
                      Has(Brush), Has(Pen)};
  if (!job.fill && !job.outline) return;
  const std::int64_t grown = Pen.Width > 1 && job.outline ? Pen.Width / 2 : 0;
  PrefetchRect(bitmap_, x1 - grown, y1 - grown, x2 + grown, y2 + grown);
  if (job.outline && Pen.Width > 1) {
    EllipseWideOutline(job, x1, y1, x2, y2, Pen.Width);
  } else {
    const TEllipseRows shape(x1, y1, x2 - x1, y2 - y1, shapes_.ellipse);
    if (job.outline) EllipseThinOutline(job, shape, FirstRow(y1), EndRow(y2, bitmap_));
    else PaintRows(bitmap_, dirty, y1, y2, shape, job.brush);
  }
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::Rectangle(TCoord x1, TCoord y1, TCoord x2, TCoord y2) {
  WriteScope scope(*this);
  if (!NormalizeCorners(x1, y1, x2, y2)) return;
  TBitmap& b = bitmap_;
  TDirty dirty;
  const TPaint brush = BrushPaint(Brush, Pen.Mode);
  const TPaint pen = SolidPaint(Pen.Color, Pen.Mode);
  const bool fill = Has(Brush);
  if (!Has(Pen)) {
    // Without an outline the platform fills one pixel short of the right and bottom edges.
    if (fill) PaintRect(b, dirty, x1, y1, x2 - 1, y2 - 1, brush);
  } else if (Pen.Width <= 1) {
    PaintRect(b, dirty, x1, y1, x2, y1 + 1, pen);
    if (y2 - 1 > y1) PaintRect(b, dirty, x1, y2 - 1, x2, y2, pen);
    PaintRect(b, dirty, x1, y1 + 1, x1 + 1, y2 - 1, pen);
    if (x2 - 1 > x1) PaintRect(b, dirty, x2 - 1, y1 + 1, x2, y2 - 1, pen);
    if (fill) PaintRect(b, dirty, x1 + 1, y1 + 1, x2 - 1, y2 - 1, brush);
  } else {
    // A wide pen runs along the rectangle's edges (pixel corners), centred on them, with
    // round joins: four capsules. Their corners overlap, which the three raster ops
    // tolerate (each is idempotent). The fill takes what the pen leaves inside.
    // The pen covers at least w / 2 pixels inside each edge (a horizontal edge of odd width
    // keeps only one of its two edge rows); the pen is painted after the fill.
    const std::int64_t inset = static_cast<std::int64_t>(Pen.Width) / 2;
    if (fill) PaintRect(b, dirty, x1 + inset, y1 + inset, x2 - inset, y2 - inset, brush);
    const TCoord corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    TRowSpans& rows = shapes_.rows;
    for (int i = 0; i < 4; ++i) {
      CapsuleSpans(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], Pen.Width, b.Width(),
                   b.Height(), shapes_.disc, rows);
      PaintRows(b, dirty, rows.Top(), rows.Bottom(), rows, pen);
    }
  }
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::FillRect(const TCanvasRect& r) {
  WriteScope scope(*this);
  if (!Has(Brush)) return;
  TDirty dirty;
  const std::int64_t l = ClampFar(r.Left), t = ClampFar(r.Top), rt = ClampFar(r.Right), btm = ClampFar(r.Bottom);
  PrefetchRect(bitmap_, l, t, rt, btm);
  PaintRect(bitmap_, dirty, l, t, rt, btm, BrushPaint(Brush, pmCopy));
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::FrameRect(const TCanvasRect& rect) {
  WriteScope scope(*this);
  if (!Has(Brush)) return;
  const std::int64_t l = ClampFar(rect.Left), t = ClampFar(rect.Top), r = ClampFar(rect.Right),
                     btm = ClampFar(rect.Bottom);
  if (r <= l || btm <= t) return;
  TBitmap& b = bitmap_;
  TDirty dirty;
  const TPaint paint = BrushPaint(Brush, pmCopy);
  PaintRect(b, dirty, l, t, r, t + 1, paint);
  if (btm - 1 > t) PaintRect(b, dirty, l, btm - 1, r, btm, paint);
  PaintRect(b, dirty, l, t + 1, l + 1, btm - 1, paint);
  if (r - 1 > l) PaintRect(b, dirty, r - 1, t + 1, r, btm - 1, paint);
  if (!dirty.Empty()) Changed(dirty.Rect());
}

TColor TCanvas::Pixels(TCoord x, TCoord y) const {
  if (!bitmap_.Contains(x, y)) return 0xFFFFFFFFu;
  return bitmap_.Pixel(static_cast<int>(x), static_cast<int>(y));
}

void TCanvas::SetPixels(TCoord x, TCoord y, TColor c) {
  WriteScope scope(*this);
  if (!bitmap_.Contains(x, y)) return;
  bitmap_.SetPixel(static_cast<int>(x), static_cast<int>(y), c);
  Changed({x, y, x + 1, y + 1});
}

void TCanvas::Draw(TCoord x, TCoord y, const TBitmap& b) {
  WriteScope scope(*this);
  const TDirty dirty = raster::DrawBitmap(bitmap_, x, y, b);
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::DrawLayers(TCoord x, TCoord y, const TBitmap& below, const TBitmap& above) {
  WriteScope scope(*this);
  const TDirty dirty = raster::DrawLayers(bitmap_, x, y, below, above);
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::ComposeLayers(const TCanvasRect& area, const TBitmap& below, const TBitmap& above) {
  WriteScope scope(*this);
  const TDirty dirty = raster::ComposeLayers(bitmap_, area, below, above);
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::StretchDraw(const TCanvasRect& r, const TBitmap& b) {
  WriteScope scope(*this);
  const TDirty dirty = raster::StretchBitmap(bitmap_, r, b);
  if (!dirty.Empty()) Changed(dirty.Rect());
}

void TCanvas::BitBlt(TCoord x, TCoord y, TCoord w, TCoord h, const TBitmap& src, TCoord sx, TCoord sy) {
  WriteScope scope(*this);
  const TDirty dirty = raster::CopyBlock(bitmap_, x, y, w, h, src, sx, sy);
  if (!dirty.Empty()) Changed(dirty.Rect());
}
