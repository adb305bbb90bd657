#include "raster/raster_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/raster_math.h"

namespace raster {
namespace {

constexpr TPixel kRgb = 0x00FFFFFFu;

// Where a source rectangle placed at (x, y) lands on dst: destination columns
// [left, right) and rows [top, bottom), the source's pixel of (left, top) at (sx, sy).
struct TPlacement {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  std::int64_t sx = 0, sy = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Source block [sx0, sx0 + w) x [sy0, sy0 + h) of a src_w x src_h bitmap, drawn at (x, y).
TPlacement Place(const TBitmap& dst, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                 std::int64_t src_w, std::int64_t src_h, std::int64_t sx0, std::int64_t sy0) {
  TPlacement p;
  // Destination columns c in [x, x + w), with c in the surface and sx0 + (c - x) in the source.
  p.left = std::max({x, std::int64_t{0}, x - sx0});
  p.right = std::min({x + w, static_cast<std::int64_t>(dst.Width()), x - sx0 + src_w});
  p.top = std::max({y, std::int64_t{0}, y - sy0});
  p.bottom = std::min({y + h, static_cast<std::int64_t>(dst.Height()), y - sy0 + src_h});
  p.sx = sx0 + (p.left - x);
  p.sy = sy0 + (p.top - y);
  return p;
}

TDirty DirtyOf(const TPlacement& p) {
  TDirty d;
  if (!p.Empty()) d.Add(p.left, p.top, p.right, p.bottom);
  return d;
}

// Branch-free selection, so that it vectorises and random ink costs no mispredictions:
// m is all ones where the source pixel is not the transparent colour.
inline TPixel Keep(TPixel src, TPixel key) { return 0u - static_cast<TPixel>((src & kRgb) != key); }

void SelectRow(TPixel* __restrict d, const TPixel* __restrict s, std::int64_t n, TPixel key) {
  for (std::int64_t i = 0; i < n; ++i) {
    const TPixel p = s[i], q = d[i], m = Keep(p, key);
    d[i] = (p & m) | (q & ~m);
  }
}

void LayerRow(TPixel* __restrict d, const TPixel* __restrict below, const TPixel* __restrict above,
              std::int64_t n, TPixel key) {
  for (std::int64_t i = 0; i < n; ++i) {
    const TPixel a = above[i], b = below[i], m = Keep(a, key);
    d[i] = (a & m) | (b & ~m);
  }
}

// A source that is the destination itself is first copied, so that no row is read after
// it has been overwritten.
struct TSafeSource {
  TSafeSource(const TBitmap& dst, const TBitmap& src) : ref(&src) {
    if (&dst == &src) {
      copy.Assign(src);
      ref = &copy;
    }
  }
  TBitmap copy;
  const TBitmap* ref;
};

}  // namespace

TDirty DrawBitmap(TBitmap& dst, TCoord x, TCoord y, const TBitmap& b) {
  x = ClampFar(x);
  y = ClampFar(y);
  const TPlacement p = Place(dst, x, y, b.Width(), b.Height(), b.Width(), b.Height(), 0, 0);
  if (p.Empty()) return {};
  TSafeSource safe(dst, b);
  const TBitmap& src = *safe.ref;
  const std::int64_t n = p.right - p.left;
  for (std::int64_t row = p.top; row < p.bottom; ++row) {
    TPixel* d = dst.ScanLine(static_cast<int>(row)) + p.left;
    const TPixel* s = src.ScanLine(static_cast<int>(p.sy + row - p.top)) + p.sx;
    if (src.Transparent) SelectRow(d, s, n, ToColor(src.TransparentColor));
    else std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(TPixel));
  }
  return DirtyOf(p);
}

TDirty DrawLayers(TBitmap& dst, TCoord x, TCoord y, const TBitmap& below, const TBitmap& above) {
  const bool one_pass = below.Width() == above.Width() && below.Height() == above.Height() &&
                        !below.Transparent && &below != &dst && &above != &dst;
  if (!one_pass) {
    TDirty d = DrawBitmap(dst, x, y, below);
    const TDirty a = DrawBitmap(dst, x, y, above);
    d.Add(a.left, a.top, a.right, a.bottom);
    return d;
  }
  x = ClampFar(x);
  y = ClampFar(y);
  const TPlacement p = Place(dst, x, y, below.Width(), below.Height(), below.Width(), below.Height(), 0, 0);
  if (p.Empty()) return {};
  const std::int64_t n = p.right - p.left;
  const TPixel key = ToColor(above.TransparentColor);
  for (std::int64_t row = p.top; row < p.bottom; ++row) {
    TPixel* d = dst.ScanLine(static_cast<int>(row)) + p.left;
    const int srow = static_cast<int>(p.sy + row - p.top);
    const TPixel* b = below.ScanLine(srow) + p.sx;
    const TPixel* a = above.ScanLine(srow) + p.sx;
    if (above.Transparent) LayerRow(d, b, a, n, key);
    else std::memcpy(d, a, static_cast<std::size_t>(n) * sizeof(TPixel));
  }
  return DirtyOf(p);
}

namespace {

// Row composition that leaves pixels already right untouched. The rows are compared in
// blocks first (the comparison vectorises), then pixel by pixel inside the first and the
// last block that differ.
template <bool Keyed>
class TComposeRow {
 public:
  TComposeRow(const TPixel* below, const TPixel* above, TPixel key) : below_(below), above_(above), key_(key) {}

  TPixel At(std::int64_t i) const {
    if constexpr (Keyed) {
      const TPixel a = above_[i], m = Keep(a, key_);
      return (a & m) | (below_[i] & ~m);
    } else {
      return above_[i];
    }
  }

  // Writes the differing pixels of d[0, n); returns the first and one past the last column
  // written (first == end: the row was right already).
  void Into(TPixel* __restrict d, std::int64_t n, std::int64_t& first, std::int64_t& end) const {
    constexpr std::int64_t kBlock = 16;
    std::int64_t i = 0;
    while (i + kBlock <= n && !BlockDiffers(d, i)) i += kBlock;
    while (i < n && At(i) == d[i]) ++i;
    first = end = i;
    if (i == n) return;
    std::int64_t j = n;
    while (j - kBlock > i && !BlockDiffers(d, j - kBlock)) j -= kBlock;
    while (At(j - 1) == d[j - 1]) --j;
    for (std::int64_t k = i; k < j; ++k) d[k] = At(k);
    end = j;
  }

 private:
  bool BlockDiffers(const TPixel* d, std::int64_t at) const {
    TPixel acc = 0;
    for (std::int64_t k = at; k < at + 16; ++k) acc |= At(k) ^ d[k];
    return acc != 0;
  }

  const TPixel* below_;
  const TPixel* above_;
  TPixel key_;
};

template <bool Keyed>
TDirty ComposeRows(TBitmap& dst, const TPlacement& p, const TBitmap& below, const TBitmap& above) {
  TDirty dirty;
  const TPixel key = ToColor(above.TransparentColor);
  for (std::int64_t y = p.top; y < p.bottom; ++y) {
    const int row = static_cast<int>(y);
    const TComposeRow<Keyed> compose(below.ScanLine(row) + p.left, above.ScanLine(row) + p.left, key);
    std::int64_t first = 0, end = 0;
    compose.Into(dst.ScanLine(row) + p.left, p.right - p.left, first, end);
    if (first < end) dirty.Add(p.left + first, y, p.left + end, y + 1);
  }
  return dirty;
}

}  // namespace

TDirty ComposeLayers(TBitmap& dst, const TCanvasRect& area, const TBitmap& below, const TBitmap& above) {
  const bool same_size = dst.Width() == below.Width() && dst.Height() == below.Height() &&
                         above.Width() == below.Width() && above.Height() == below.Height();
  if (!same_size || below.Transparent || &below == &dst || &above == &dst) return DrawLayers(dst, 0, 0, below, above);
  TPlacement p;
  p.left = std::max<std::int64_t>(area.Left, 0);
  p.top = std::max<std::int64_t>(area.Top, 0);
  p.right = std::min<std::int64_t>(area.Right, dst.Width());
  p.bottom = std::min<std::int64_t>(area.Bottom, dst.Height());
  if (p.Empty()) return {};
  return above.Transparent ? ComposeRows<true>(dst, p, below, above) : ComposeRows<false>(dst, p, below, above);
}

namespace {

// Source index of each destination index k in [first, first + count) when size src_n is
// scaled to dst_n: the source pixel under the destination pixel's centre,
// floor((2k + 1) * src_n / (2 * dst_n)).
std::vector<std::int32_t> NearestIndexes(std::int64_t first, std::int64_t count, std::int64_t src_n,
                                         std::int64_t dst_n) {
  std::vector<std::int32_t> out(static_cast<std::size_t>(count));
  const std::int64_t den = 2 * dst_n;
  const __int128 num = static_cast<__int128>(2 * first + 1) * src_n;
  std::int64_t q = static_cast<std::int64_t>(num / den);
  std::int64_t rem = static_cast<std::int64_t>(num % den);
  const std::int64_t q_step = (2 * src_n) / den, r_step = (2 * src_n) % den;
  for (std::int64_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::int32_t>(q);
    q += q_step;
    rem += r_step;
    if (rem >= den) {
      rem -= den;
      ++q;
    }
  }
  return out;
}

// An exact enlargement by two: each source pixel becomes a 2 x 2 block.
void StretchDouble(TBitmap& dst, const TCanvasRect& r, const TPlacement& p, const TBitmap& src) {
  const bool transparent = src.Transparent;
  const TPixel key = ToColor(src.TransparentColor);
  for (std::int64_t row = p.top; row < p.bottom; ++row) {
    TPixel* d = dst.ScanLine(static_cast<int>(row));
    if (!transparent && row > p.top && ((row - r.Top) & 1) == 1) {
      std::memcpy(d + p.left, dst.ScanLine(static_cast<int>(row - 1)) + p.left,
                  static_cast<std::size_t>(p.right - p.left) * sizeof(TPixel));
      continue;
    }
    const TPixel* s = src.ScanLine(static_cast<int>((row - r.Top) / 2));
    std::int64_t k = p.left - r.Left;
    std::int64_t i = p.left;
    auto put = [&](std::int64_t at, TPixel v) {
      if (!transparent || (v & kRgb) != key) d[at] = v;
    };
    if (k & 1) put(i++, s[k++ / 2]);
    for (; i + 1 < p.right; i += 2, k += 2) {
      const TPixel v = s[k / 2];
      put(i, v);
      put(i + 1, v);
    }
    if (i < p.right) put(i, s[k / 2]);
  }
}

// Any other scale: each destination pixel takes the source pixel under its centre.
void StretchNearest(TBitmap& dst, const TCanvasRect& r, const TPlacement& p, const TBitmap& src) {
  const std::int64_t rw = r.Right - r.Left, rh = r.Bottom - r.Top;
  const std::vector<std::int32_t> cols = NearestIndexes(p.left - r.Left, p.right - p.left, src.Width(), rw);
  const std::vector<std::int32_t> rows = NearestIndexes(p.top - r.Top, p.bottom - p.top, src.Height(), rh);
  const TPixel key = ToColor(src.TransparentColor);
  const std::size_t n = cols.size();
  for (std::int64_t row = p.top; row < p.bottom; ++row) {
    TPixel* d = dst.ScanLine(static_cast<int>(row)) + p.left;
    const std::size_t ri = static_cast<std::size_t>(row - p.top);
    if (!src.Transparent && ri > 0 && rows[ri] == rows[ri - 1]) {
      std::memcpy(d, dst.ScanLine(static_cast<int>(row - 1)) + p.left, n * sizeof(TPixel));
      continue;
    }
    const TPixel* s = src.ScanLine(rows[ri]);
    if (src.Transparent) {
      for (std::size_t i = 0; i < n; ++i) {
        const TPixel v = s[cols[i]];
        if ((v & kRgb) != key) d[i] = v;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) d[i] = s[cols[i]];
    }
  }
}

}  // namespace

TDirty StretchBitmap(TBitmap& dst, const TCanvasRect& rect, const TBitmap& b) {
  const TCanvasRect r{ClampFar(rect.Left), ClampFar(rect.Top), ClampFar(rect.Right), ClampFar(rect.Bottom)};
  if (r.Right <= r.Left || r.Bottom <= r.Top || b.Width() == 0 || b.Height() == 0) return {};
  TPlacement p;
  p.left = std::max<std::int64_t>(r.Left, 0);
  p.right = std::min<std::int64_t>(r.Right, dst.Width());
  p.top = std::max<std::int64_t>(r.Top, 0);
  p.bottom = std::min<std::int64_t>(r.Bottom, dst.Height());
  if (p.Empty()) return {};
  TSafeSource safe(dst, b);
  const TBitmap& src = *safe.ref;
  const bool doubled = r.Right - r.Left == 2 * static_cast<std::int64_t>(src.Width()) &&
                       r.Bottom - r.Top == 2 * static_cast<std::int64_t>(src.Height());
  if (doubled) StretchDouble(dst, r, p, src);
  else StretchNearest(dst, r, p, src);
  return DirtyOf(p);
}

TDirty CopyBlock(TBitmap& dst, TCoord x, TCoord y, TCoord w, TCoord h, const TBitmap& src, TCoord sx, TCoord sy) {
  x = ClampFar(x);
  y = ClampFar(y);
  w = ClampFar(w);
  h = ClampFar(h);
  sx = ClampFar(sx);
  sy = ClampFar(sy);
  if (w <= 0 || h <= 0) return {};
  const TPlacement p = Place(dst, x, y, w, h, src.Width(), src.Height(), sx, sy);
  if (p.Empty()) return {};
  TSafeSource safe(dst, src);
  const TBitmap& s = *safe.ref;
  const std::size_t bytes = static_cast<std::size_t>(p.right - p.left) * sizeof(TPixel);
  for (std::int64_t row = p.top; row < p.bottom; ++row)
    std::memcpy(dst.ScanLine(static_cast<int>(row)) + p.left,
                s.ScanLine(static_cast<int>(p.sy + row - p.top)) + p.sx, bytes);
  return DirtyOf(p);
}

}  // namespace raster
