#pragma once
// Which pixels a line covers. A one-pixel line: Bresenham's pixels from the start up to,
// not including, the end point. A wide line: the pixels whose centre lies within half
// the width of the segment (a capsule). The segment joins the pixel corners (x, y) for an
// even width w and the pixel centres (x + 0.5, y + 0.5) for an odd one, so its ends are
// exactly the disc Ellipse(x - w/2, y - w/2, x - w/2 + w, y - w/2 + w).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/raster_math.h"

// Calls put(x, y) for every pixel of the one-pixel line from (x0, y0) to (x1, y1), end
// pixel excluded, that lies inside width x height, in order from the start. Only the
// visible part is walked. Coordinates must lie within +-raster::kFar.
template <class Put>
void ForEachLinePixel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                      std::int64_t height, Put&& put) {
  const bool x_major = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
  // Walk along the major axis a, stepping the minor axis b at round(i * db / da), a tie
  // to the smaller coordinate: towards the start when b grows, away from it when b falls.
  const std::int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
  const std::int64_t da_signed = x_major ? x1 - x0 : y1 - y0, db_signed = x_major ? y1 - y0 : x1 - x0;
  const std::int64_t a_size = x_major ? width : height, b_size = x_major ? height : width;
  const std::int64_t da = std::llabs(da_signed), db = std::llabs(db_signed);
  if (da == 0) return;
  const std::int64_t sa = da_signed > 0 ? 1 : -1, sb = db_signed >= 0 ? 1 : -1;
  // o(i) = floor((2 i db + tie) / (2 da)): tie == da rounds a half up, da - 1 down.
  const std::int64_t tie = sb > 0 ? da - 1 : da;

  // Steps i in [0, da) whose major coordinate a0 + sa * i lies in [0, a_size).
  std::int64_t lo = 0, hi = da - 1;
  if (sa > 0) {
    lo = std::max(lo, -a0);
    hi = std::min(hi, a_size - 1 - a0);
  } else {
    lo = std::max(lo, a0 - (a_size - 1));
    hi = std::min(hi, a0);
  }
  // The minor offset o(i) must keep b0 + sb * o in [0, b_size).
  std::int64_t o_lo = sb > 0 ? -b0 : b0 - (b_size - 1);
  std::int64_t o_hi = sb > 0 ? b_size - 1 - b0 : b0;
  o_lo = std::max<std::int64_t>(o_lo, 0);
  if (o_lo > o_hi) return;
  if (db == 0) {
    if (o_lo > 0) return;
  } else {
    // o(i) >= k  <=>  i >= ceil((2 k da - tie) / (2 db));
    // o(i) <= k  <=>  i < ceil((2 (k + 1) da - tie) / (2 db)).
    const __int128 i_min = raster::CeilDiv128(static_cast<__int128>(2 * o_lo) * da - tie, 2 * static_cast<__int128>(db));
    const __int128 i_max =
        raster::CeilDiv128(static_cast<__int128>(2 * (o_hi + 1)) * da - tie, 2 * static_cast<__int128>(db)) - 1;
    if (i_min > lo) lo = static_cast<std::int64_t>(std::min<__int128>(i_min, hi + 1));
    if (i_max < hi) hi = static_cast<std::int64_t>(std::max<__int128>(i_max, lo - 1));
  }
  if (lo > hi) return;

  const __int128 num = static_cast<__int128>(2) * lo * db + tie;
  std::int64_t o = static_cast<std::int64_t>(num / (2 * da));
  std::int64_t rem = static_cast<std::int64_t>(num % (2 * da));
  for (std::int64_t i = lo; i <= hi; ++i) {
    const std::int64_t a = a0 + sa * i, b = b0 + sb * o;
    if (x_major) put(a, b);
    else put(b, a);
    rem += 2 * db;
    if (rem >= 2 * da) {
      rem -= 2 * da;
      ++o;
    }
  }
}

// The rows of a wide line (a capsule) from (x0, y0) to (x1, y1), already clipped to a
// width x height surface.
class TCapsuleRows {
 public:
  TCapsuleRows(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
               std::int64_t width, std::int64_t height);

  // The rows of the surface that may hold pixels: [Top(), Bottom()).
  std::int64_t Top() const { return top_; }
  std::int64_t Bottom() const { return bottom_; }
  // Columns [l, r) on row y, within the surface; false when there are none.
  bool Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const;

 private:
  bool DiscRow(std::int64_t cx, std::int64_t cy, std::int64_t y, std::int64_t& l, std::int64_t& r) const;
  bool BandRow(std::int64_t y, std::int64_t& l, std::int64_t& r) const;
  static bool CentresIn(double lo, double hi, std::int64_t limit, std::int64_t& l, std::int64_t& r);

  std::int64_t width_, height_;
  std::int64_t w_;    // pen width: the diameter in pixels
  std::int64_t odd_;  // 1 for an odd width, whose path runs through pixel centres
  std::int64_t top_ = 0, bottom_ = 0;
  // End discs, kept exact in integers; an end clipped away lies far off the surface.
  bool disc0_ = false, disc1_ = false;
  std::int64_t x0_, y0_, x1_, y1_;
  // The disc's columns [cx - h, cx + h + odd) by row: index (v - 1 + odd) / 2 for the
  // doubled row offset v.
  const std::int32_t* disc_half_ = nullptr;
  // The band between the ends, in pixel-corner coordinates: on the row through y + 0.5,
  // with a = y + 0.5 - py, it spans X from max(lo0 + a lo1, lo2 + a lo3) to
  // min(hi0 + a hi1, hi2 + a hi3), for a within [a_min, a_max].
  bool band_ = false;
  double py_ = 0;
  double lo_[4] = {}, hi_[4] = {};
  double a_min_ = 0, a_max_ = 0;
};

// ---- Row spans, inline: they run once per row of every line segment. ----

namespace raster {
// floor and ceil of values already limited to a few billion.
inline std::int64_t FastFloor(double v) {
  const auto i = static_cast<std::int64_t>(v);
  return v < static_cast<double>(i) ? i - 1 : i;
}
inline std::int64_t FastCeil(double v) {
  const auto i = static_cast<std::int64_t>(v);
  return v > static_cast<double>(i) ? i + 1 : i;
}
}  // namespace raster

// Pixel columns whose centre px + 0.5 lies in [lo, hi], limited to [-2, limit + 2].
inline bool TCapsuleRows::CentresIn(double lo, double hi, std::int64_t limit, std::int64_t& l, std::int64_t& r) {
  lo = std::max(lo, -2.0);
  hi = std::min(hi, static_cast<double>(limit) + 2.0);
  if (!(lo <= hi)) return false;
  l = raster::FastCeil(lo - 0.5);
  r = raster::FastFloor(hi - 0.5) + 1;
  return l < r;
}

inline bool TCapsuleRows::DiscRow(std::int64_t cx, std::int64_t cy, std::int64_t y, std::int64_t& l,
                                  std::int64_t& r) const {
  const std::int64_t v = std::llabs(2 * y + 1 - 2 * cy - odd_);
  if (v > w_) return false;
  std::int64_t h;
  if (disc_half_) {
    h = disc_half_[(v - 1 + odd_) / 2];
  } else {
    const auto s = static_cast<std::int64_t>(raster::ISqrt(static_cast<std::uint64_t>(w_ * w_ - v * v)));
    h = (s + 1 - odd_) >> 1;
  }
  l = cx - h;
  r = cx + h + odd_;
  return l < r;
}

inline bool TCapsuleRows::BandRow(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
  const double a = static_cast<double>(y) + 0.5 - py_;
  if (a < a_min_ || a > a_max_) return false;
  const double lo = std::max(lo_[0] + a * lo_[1], lo_[2] + a * lo_[3]);
  const double hi = std::min(hi_[0] + a * hi_[1], hi_[2] + a * hi_[3]);
  return CentresIn(lo, hi, width_, l, r);
}

inline bool TCapsuleRows::Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
  std::int64_t lo = INT64_MAX, hi = INT64_MIN, pl, pr;
  if (band_ && BandRow(y, pl, pr)) lo = pl, hi = pr;
  if (disc0_ && DiscRow(x0_, y0_, y, pl, pr)) lo = std::min(lo, pl), hi = std::max(hi, pr);
  if (disc1_ && DiscRow(x1_, y1_, y, pl, pr)) lo = std::min(lo, pl), hi = std::max(hi, pr);
  l = std::max<std::int64_t>(lo, 0);
  r = std::min<std::int64_t>(hi, width_);
  return l < r;
}

// Rows already computed: Row(y) for y in [Top(), Bottom()).
struct TRowSpans {
  std::int64_t top = 0;
  std::vector<std::int64_t> left, right;  // empty rows hold left == right
  std::int64_t Top() const { return top; }
  std::int64_t Bottom() const { return top + static_cast<std::int64_t>(left.size()); }
  bool Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
    const auto i = static_cast<std::size_t>(y - top);
    l = left[i];
    r = right[i];
    return l < r;
  }
};

// The rows of TCapsuleRows(...), kept for the next call with the same arguments: a
// stroke draws each segment on the display and then on the ink layer, which have one
// size. The result stays valid until the next call.
const TRowSpans& CapsuleSpans(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                              std::int64_t width, std::int64_t height);
