#pragma once
// How the pixels of one span are written: a colour or a pattern tiled from the surface
// origin, through one raster op. Shapes only decide which spans; this writes them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "raster/bitmap.h"
#include "raster/canvas.h"
#include "raster/color.h"

struct TPaint {
  TPixel color = kOpaque;
  // pattern_h rows of 2 x pattern_w pixels (each row twice), or null for the colour
  const TPixel* pattern = nullptr;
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
    p.pattern = brush.PatternRowsTwice();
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

template <TPenMode Mode>
using TRop = std::integral_constant<TPenMode, Mode>;

// The one place where a raster op is chosen: body runs with the op as a compile-time
// constant (TRop<op>), so that every loop inside it is compiled once per op.
template <class Body>
inline void WithRop(TPenMode mode, Body&& body) {
  switch (mode) {
    case pmMask: body(TRop<pmMask>{}); break;
    case pmMerge: body(TRop<pmMerge>{}); break;
    default: body(TRop<pmCopy>{}); break;
  }
}

// a mod m for a >= 0, without a division when m is a power of two (the swatches are 8 x 8).
inline unsigned ModPositive(std::int64_t a, unsigned m) {
  const auto u = static_cast<std::uint64_t>(a);
  return (m & (m - 1)) == 0 ? static_cast<unsigned>(u & (m - 1)) : static_cast<unsigned>(u % m);
}

// n pixels against an 8-wide pattern row stored twice (16 pixels), d's first pixel on
// column phase of the pattern. The three raster ops are idempotent, so the last,
// partial tile is done as a whole tile overlapping the one before it; it is computed
// from the pixels as they were, before the other tiles are stored, so that no load
// waits on a store it overlaps.
template <TPenMode Mode>
inline void PatternSpan8(TPixel* __restrict d, std::int64_t n, const TPixel* __restrict twice, unsigned phase) {
  if (n < 8) {
    for (std::int64_t k = 0; k < n; ++k) d[k] = ApplyRop<Mode>(d[k], twice[phase + k]);
    return;
  }
  TPixel last[8];
  TPixel* const last_at = d + n - 8;
  const TPixel* const last_src = twice + ((phase + n) & 7u);
  for (int k = 0; k < 8; ++k) last[k] = ApplyRop<Mode>(last_at[k], last_src[k]);
  const TPixel* src = twice + phase;
  for (std::int64_t x = 0; x + 8 <= n; x += 8)
    for (int k = 0; k < 8; ++k) d[x + k] = ApplyRop<Mode>(d[x + k], src[k]);
  for (int k = 0; k < 8; ++k) last_at[k] = last[k];
}

// n pixels against a pattern row of any width pw stored twice, from column phase on: one
// period read from there is contiguous, and every later period starts at the same place.
template <TPenMode Mode>
inline void PatternSpan(TPixel* __restrict d, std::int64_t n, const TPixel* __restrict twice, unsigned phase,
                        unsigned pw) {
  const TPixel* src = twice + phase;
  for (std::int64_t x = 0; x < n; x += pw) {
    const std::int64_t m = std::min<std::int64_t>(n - x, pw);
    for (std::int64_t k = 0; k < m; ++k) d[x + k] = ApplyRop<Mode>(d[x + k], src[k]);
  }
}

// The span writer: the n pixels from d on, the first of them pixel (x, y) of the surface
// (x, y >= 0), take the paint through the raster op Mode.
template <TPenMode Mode>
inline void WriteSpan(TPixel* __restrict d, std::int64_t n, std::int64_t x, std::int64_t y, const TPaint& p) {
  if (!p.pattern) {
    const TPixel c = p.color;
    for (std::int64_t i = 0; i < n; ++i) d[i] = ApplyRop<Mode>(d[i], c);
    return;
  }
  const auto pw = static_cast<unsigned>(p.pattern_w);
  const unsigned row = ModPositive(y, static_cast<unsigned>(p.pattern_h));
  const TPixel* twice = p.pattern + static_cast<std::size_t>(row) * 2 * pw;
  const unsigned phase = ModPositive(x, pw);
  if (pw == 8) PatternSpan8<Mode>(d, n, twice, phase);
  else PatternSpan<Mode>(d, n, twice, phase, pw);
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

// A small shape's rows are each a cache miss away when the pointer reaches new ground;
// asking for all of them first lets the misses overlap instead of queueing behind the
// per-row work. Large areas are left to the hardware prefetcher.
inline void PrefetchRect(const TBitmap& b, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t btm) {
  l = std::max<std::int64_t>(l, 0);
  t = std::max<std::int64_t>(t, 0);
  r = std::min<std::int64_t>(r, b.Width());
  btm = std::min<std::int64_t>(btm, b.Height());
  if (l >= r || t >= btm || btm - t > 256 || r - l > 512) return;
  for (std::int64_t y = t; y < btm; ++y) {
    const TPixel* row = b.ScanLine(static_cast<int>(y));
    for (std::int64_t x = l; x < r; x += 16) __builtin_prefetch(row + x, 1);
    __builtin_prefetch(row + r - 1, 1);
  }
}

// Clips a span given in any coordinates to the surface, writes it and records it.
inline void PaintSpan(TBitmap& b, TDirty& dirty, std::int64_t y, std::int64_t x0, std::int64_t x1,
                      const TPaint& p) {
  if (y < 0 || y >= b.Height()) return;
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, b.Width());
  if (x0 >= x1) return;
  TPixel* row = b.ScanLine(static_cast<int>(y));
  WithRop(p.mode, [&](auto rop) { WriteSpan<decltype(rop)::value>(row + x0, x1 - x0, x0, y, p); });
  dirty.Add(x0, y, x1, y + 1);
}

// Writes the span rows.Row(y, l, r) gives for every row y in [first, end), clipped to the
// surface, and records them; the raster op is chosen once for all rows.
template <class Rows>
void PaintRows(TBitmap& b, TDirty& dirty, std::int64_t first, std::int64_t end, const Rows& rows, const TPaint& p) {
  first = std::max<std::int64_t>(first, 0);
  end = std::min<std::int64_t>(end, b.Height());
  const std::int64_t width = b.Width();
  std::int64_t left = INT64_MAX, right = INT64_MIN, top = -1, bottom = -1;
  WithRop(p.mode, [&](auto rop) {
    for (std::int64_t y = first; y < end; ++y) {
      std::int64_t l, r;
      if (!rows.Row(y, l, r)) continue;
      l = std::max<std::int64_t>(l, 0);
      r = std::min<std::int64_t>(r, width);
      if (l >= r) continue;
      WriteSpan<decltype(rop)::value>(b.ScanLine(static_cast<int>(y)) + l, r - l, l, y, p);
      left = std::min(left, l);
      right = std::max(right, r);
      if (top < 0) top = y;
      bottom = y + 1;
    }
  });
  if (top >= 0) dirty.Add(left, top, right, bottom);
}
