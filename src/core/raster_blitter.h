#pragma once
// How the pixels of one span are written: a colour or a pattern tiled from the surface
// origin, through one raster op. Shapes only decide which spans; this writes them.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/bitmap.h"
#include "core/canvas.h"
#include "core/color.h"

struct TPaint {
  TPixel color = kOpaque;
  const TPixel* pattern = nullptr;  // pattern_w x pattern_h pixels, or null for the colour
  int pattern_w = 0;
  int pattern_h = 0;
  TPenMode mode = pmCopy;
};

inline TPaint SolidPaint(TColor c, TPenMode mode) {
  TPaint p;
  p.color = ToPixel(c);
  p.mode = mode;
  return p;
}

inline TPaint BrushPaint(const TBrush& brush, TPenMode mode) {
  TPaint p = SolidPaint(brush.Color(), mode);
  if (brush.HasPattern()) {
    p.pattern = brush.PatternBits();
    p.pattern_w = brush.PatternWidth();
    p.pattern_h = brush.PatternHeight();
  }
  return p;
}

// pmCopy: new; pmMask: below AND new; pmMerge: below OR new. Both operands carry the
// opaque alpha byte, so the result does too.
template <TPenMode Mode>
inline TPixel ApplyRop(TPixel below, TPixel src) {
  if constexpr (Mode == pmMask) return below & src;
  else if constexpr (Mode == pmMerge) return below | src;
  else return src;
}

// a mod m for a >= 0, without a division when m is a power of two (the swatches are 8 x 8).
inline unsigned ModPositive(std::int64_t a, unsigned m) {
  const auto u = static_cast<std::uint64_t>(a);
  return (m & (m - 1)) == 0 ? static_cast<unsigned>(u & (m - 1)) : static_cast<unsigned>(u % m);
}

template <TPenMode Mode>
inline void BlitSpanWith(TPixel* row, std::int64_t y, int x0, int x1, const TPaint& p) {
  if (!p.pattern) {
    const TPixel c = p.color;
    for (int x = x0; x < x1; ++x) row[x] = ApplyRop<Mode>(row[x], c);
    return;
  }
  const unsigned pw = static_cast<unsigned>(p.pattern_w);
  const TPixel* prow = p.pattern + static_cast<std::size_t>(ModPositive(y, static_cast<unsigned>(p.pattern_h))) * pw;
  unsigned i = ModPositive(x0, pw);
  int x = x0;
  if (pw == 8) {
    // Up to a tile boundary, then whole tiles of eight, then the rest.
    for (; i != 0 && x < x1; ++x, i = (i + 1) & 7u) row[x] = ApplyRop<Mode>(row[x], prow[i]);
    for (; x + 8 <= x1; x += 8)
      for (int k = 0; k < 8; ++k) row[x + k] = ApplyRop<Mode>(row[x + k], prow[k]);
    for (int k = 0; x < x1; ++x, ++k) row[x] = ApplyRop<Mode>(row[x], prow[k]);
    return;
  }
  while (x < x1) {
    const int n = std::min<int>(x1 - x, static_cast<int>(pw - i));
    for (int k = 0; k < n; ++k) row[x + k] = ApplyRop<Mode>(row[x + k], prow[i + k]);
    x += n;
    i = 0;
  }
}

// Writes columns [x0, x1) of row y; the caller has clipped: 0 <= x0 < x1 <= width and
// 0 <= y < height.
inline void BlitSpan(TBitmap& b, int y, int x0, int x1, const TPaint& p) {
  TPixel* row = b.ScanLine(y);
  switch (p.mode) {
    case pmMask: BlitSpanWith<pmMask>(row, y, x0, x1, p); break;
    case pmMerge: BlitSpanWith<pmMerge>(row, y, x0, x1, p); break;
    default: BlitSpanWith<pmCopy>(row, y, x0, x1, p); break;
  }
}

// The bounding rectangle of what one operation wrote.
struct TDirty {
  std::int64_t left = std::numeric_limits<std::int64_t>::max();
  std::int64_t top = std::numeric_limits<std::int64_t>::max();
  std::int64_t right = std::numeric_limits<std::int64_t>::min();
  std::int64_t bottom = std::numeric_limits<std::int64_t>::min();

  bool Empty() const { return right <= left; }
  void Add(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    if (r <= l || b <= t) return;
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
  TCanvasRect Rect() const { return {left, top, right, bottom}; }
};

// Clips a span given in any coordinates to the surface, writes it and records it.
inline void PaintSpan(TBitmap& b, TDirty& dirty, std::int64_t y, std::int64_t x0, std::int64_t x1,
                      const TPaint& p) {
  if (y < 0 || y >= b.Height()) return;
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, b.Width());
  if (x0 >= x1) return;
  BlitSpan(b, static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), p);
  dirty.Add(x0, y, x1, y + 1);
}
