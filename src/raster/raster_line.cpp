#include "raster/raster_line.h"

#include <algorithm>
#include <cmath>

namespace raster {

TLineWalk MakeLineWalk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                       std::int64_t height) {
  TLineWalk w;
  w.x_major = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
  w.a0 = w.x_major ? x0 : y0;
  w.b0 = w.x_major ? y0 : x0;
  const std::int64_t da = w.x_major ? x1 - x0 : y1 - y0, db = w.x_major ? y1 - y0 : x1 - x0;
  w.a_size = w.x_major ? width : height;
  w.b_size = w.x_major ? height : width;
  w.da = std::llabs(da);
  w.db = std::llabs(db);
  w.sa = da > 0 ? 1 : -1;
  w.sb = db >= 0 ? 1 : -1;
  w.tie = w.sb > 0 ? w.da - 1 : w.da;
  return w;
}

namespace {

// Narrows [lo, hi] to the steps whose major coordinate a0 + sa * i lies in [0, a_size).
void MajorSteps(const TLineWalk& w, std::int64_t& lo, std::int64_t& hi) {
  if (w.sa > 0) {
    lo = std::max(lo, -w.a0);
    hi = std::min(hi, w.a_size - 1 - w.a0);
  } else {
    lo = std::max(lo, w.a0 - (w.a_size - 1));
    hi = std::min(hi, w.a0);
  }
}

// Narrows [lo, hi] to the steps whose minor coordinate b0 + sb * o(i) lies in [0, b_size);
// false when no step can.
bool MinorSteps(const TLineWalk& w, std::int64_t& lo, std::int64_t& hi) {
  const std::int64_t o_lo = std::max<std::int64_t>(w.sb > 0 ? -w.b0 : w.b0 - (w.b_size - 1), 0);
  const std::int64_t o_hi = w.sb > 0 ? w.b_size - 1 - w.b0 : w.b0;
  if (o_lo > o_hi) return false;
  if (w.db == 0) return o_lo == 0;
  // o(i) >= k  <=>  i >= ceil((2 k da - tie) / (2 db));
  // o(i) <= k  <=>  i < ceil((2 (k + 1) da - tie) / (2 db)).
  const __int128 twice_db = 2 * static_cast<__int128>(w.db);
  const __int128 i_min = CeilDiv128(static_cast<__int128>(2 * o_lo) * w.da - w.tie, twice_db);
  const __int128 i_max = CeilDiv128(static_cast<__int128>(2 * (o_hi + 1)) * w.da - w.tie, twice_db) - 1;
  if (i_min > lo) lo = static_cast<std::int64_t>(std::min<__int128>(i_min, hi + 1));
  if (i_max < hi) hi = static_cast<std::int64_t>(std::max<__int128>(i_max, lo - 1));
  return true;
}

}  // namespace

bool VisibleSteps(const TLineWalk& w, std::int64_t& lo, std::int64_t& hi) {
  if (w.da == 0) return false;
  lo = 0;
  hi = w.da - 1;
  MajorSteps(w, lo, hi);
  return MinorSteps(w, lo, hi) && lo <= hi;
}

}  // namespace raster

namespace {

// floor and ceil of values already limited to a few billion.
std::int64_t FastFloor(double v) {
  const auto i = static_cast<std::int64_t>(v);
  return v < static_cast<double>(i) ? i - 1 : i;
}
std::int64_t FastCeil(double v) {
  const auto i = static_cast<std::int64_t>(v);
  return v > static_cast<double>(i) ? i + 1 : i;
}

// The disc of width w around (cx, cy) covers the w rows y = cy - w/2 + k, k in [0, w): on
// row k, at doubled offset v = |2k + 1 - w| from the centre, the pixels whose doubled
// offset from the centre is at most s = isqrt(w^2 - v^2). For an even width the centre is
// a pixel corner: columns [cx - h, cx + h), h = (s + 1) / 2; for an odd width it is the
// centre of pixel cx: columns [cx - h, cx + h + 1), h = s / 2.
std::int64_t DiscHalf(std::int64_t w, std::int64_t k) {
  const std::int64_t v = std::llabs(2 * k + 1 - w);
  const auto s = static_cast<std::int64_t>(raster::ISqrt(static_cast<std::uint64_t>(w * w - v * v)));
  return (s + 1 - (w & 1)) >> 1;
}

// h by row k, or null for a width too large to tabulate.
const std::int32_t* DiscHalfSpans(std::int64_t w, TDiscTable& table) {
  if (w > TDiscTable::kMaxWidth) return nullptr;
  if (table.width != w) {
    table.half.resize(static_cast<std::size_t>(w));
    for (std::int64_t k = 0; k < w; ++k)
      table.half[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(DiscHalf(w, k));
    table.width = w;
  }
  return table.half.data();
}

// The part [t0, t1] of the segment (x, y) + t (dx, dy), t in [0, 1], that lies in the box
// [bx0, bx1] x [by0, by1]; false when none does.
bool ClipToBox(double x, double y, double dx, double dy, double bx0, double by0, double bx1, double by1, double& t0,
               double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  auto clip = [&](double p, double q) {  // keeps t with p * t <= q
    if (p == 0.0) return q >= 0.0;
    const double t = q / p;
    if (p < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  return clip(-dx, x - bx0) && clip(dx, bx1 - x) && clip(-dy, y - by0) && clip(dy, by1 - y);
}

// The band between a wide line's ends, in pixel-corner coordinates: on the row through
// y + 0.5, with a = y + 0.5 - py, it spans X from max(lo0 + a lo1, lo2 + a lo3) to
// min(hi0 + a hi1, hi2 + a hi3), for a within [a_min, a_max].
struct TBandLines {
  double py = 0, a_min = 0, a_max = 0;
  double lo[4] = {}, hi[4] = {};
  double limit = 0;  // the surface's width + 2: columns beyond it are left out

  // Horizontal and vertical bands are rectangles: the same columns on every row.
  bool Rectangular() const { return lo[1] == 0.0 && lo[3] == 0.0 && hi[1] == 0.0 && hi[3] == 0.0; }
  bool HasRow(std::int64_t y) const {
    const double a = static_cast<double>(y) + 0.5 - py;
    return a >= a_min && a <= a_max;
  }
  // The columns [l, r) whose centre px + 0.5 lies within the band on row y, limited to
  // [-2, limit]; false when there are none.
  bool Columns(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
    const double a = static_cast<double>(y) + 0.5 - py;
    if (!(a >= a_min && a <= a_max)) return false;
    const double left = std::max(std::max(lo[0] + a * lo[1], lo[2] + a * lo[3]), -2.0);
    const double right = std::min(std::min(hi[0] + a * hi[1], hi[2] + a * hi[3]), limit);
    if (!(left <= right)) return false;  // else both lie within [-2, limit]
    l = FastCeil(left - 0.5);
    r = FastFloor(right - 0.5) + 1;
    return l < r;
  }
};

// A wide line: the band along the segment and a disc at each end that lies near the
// surface, each adding its columns to the rows it covers.
class TCapsule {
 public:
  TCapsule(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width, std::int64_t width,
           std::int64_t height, TDiscTable& table);
  void Write(TRowSpans& out) const;

 private:
  // The band of the part [t0, t1] of the segment from (fx0, fy0) along (dx, dy).
  void SetBand(double fx0, double fy0, double dx, double dy, double t0, double t1);
  void SetBandRows(TRowSpans& out) const;
  void AddDisc(std::int64_t left_cx, std::int64_t right_cx, std::int64_t cy, TRowSpans& out) const;

  std::int64_t width_;
  std::int64_t w_;    // pen width: the diameter in pixels
  std::int64_t odd_;  // 1 for an odd width, whose path runs through pixel centres
  std::int64_t top_ = 0, bottom_ = 0;  // the surface's rows that may hold pixels
  // End discs, kept exact in integers; an end clipped away lies far off the surface.
  bool disc0_ = false, disc1_ = false;
  std::int64_t x0_, y0_, x1_, y1_;
  // The disc's columns [cx - h, cx + h + odd) by row k from its top (DiscHalf).
  const std::int32_t* disc_half_ = nullptr;
  bool band_ = false;  // false for a line of no length, which is its end disc alone
  TBandLines lines_;
};

TCapsule::TCapsule(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                   std::int64_t width, std::int64_t height, TDiscTable& table)
    : width_(width), w_(std::max(pen_width, 0)), odd_(w_ & 1), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
  // Clip the segment to the surface grown by more than the radius: whatever lies within
  // the radius of a surface pixel is kept, so the visible pixels do not change.
  const double margin = static_cast<double>(w_ / 2 + 2);
  const double centre = odd_ ? 0.5 : 0.0;
  const double fx0 = static_cast<double>(x0) + centre, fy0 = static_cast<double>(y0) + centre;
  const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
  double t0, t1;
  if (!ClipToBox(fx0, fy0, dx, dy, -margin, -margin, static_cast<double>(width) + margin,
                 static_cast<double>(height) + margin, t0, t1))
    return;

  const bool moves = x1 != x0 || y1 != y0;
  disc0_ = t0 == 0.0;
  disc1_ = t1 == 1.0 && moves;
  if (disc0_ || disc1_) disc_half_ = DiscHalfSpans(w_, table);
  if (moves) SetBand(fx0, fy0, dx, dy, t0, t1);
  const double ya = fy0 + t0 * dy, yb = fy0 + t1 * dy;  // the clipped ends' rows
  const double reach = static_cast<double>(w_) / 2.0 + 1.0;
  top_ = static_cast<std::int64_t>(std::max(0.0, std::floor(std::min(ya, yb) - reach)));
  bottom_ = static_cast<std::int64_t>(std::min(static_cast<double>(height), std::ceil(std::max(ya, yb) + reach)));
}

void TCapsule::SetBand(double fx0, double fy0, double dx, double dy, double t0, double t1) {
  band_ = true;
  TBandLines& band = lines_;
  band.limit = static_cast<double>(width_) + 2.0;
  const double length = std::hypot(dx, dy);
  const double ex = dx / length, ey = dy / length;
  const double px = fx0 + t0 * dx;
  band.py = fy0 + t0 * dy;
  const double len = (t1 - t0) * length;
  const double radius = static_cast<double>(w_) / 2.0;
  band.a_min = -HUGE_VAL;
  band.a_max = HUGE_VAL;
  // Along the segment: 0 <= (X - px) ex + a ey <= len.
  if (ex != 0.0) {
    const double first[2] = {px, -ey / ex}, last[2] = {px + len / ex, -ey / ex};
    const double* low = ex > 0 ? first : last;
    const double* high = ex > 0 ? last : first;
    band.lo[0] = low[0], band.lo[1] = low[1], band.hi[0] = high[0], band.hi[1] = high[1];
  } else {  // vertical: the rows between the ends, whole
    band.lo[0] = -HUGE_VAL, band.hi[0] = HUGE_VAL;
    band.a_min = std::min(0.0, len * ey);
    band.a_max = std::max(0.0, len * ey);
  }
  // Across it: |(X - px) ey - a ex| <= radius.
  if (ey != 0.0) {
    const double minus[2] = {px - radius / ey, ex / ey}, plus[2] = {px + radius / ey, ex / ey};
    const double* low = ey > 0 ? minus : plus;
    const double* high = ey > 0 ? plus : minus;
    band.lo[2] = low[0], band.lo[3] = low[1], band.hi[2] = high[0], band.hi[3] = high[1];
  } else {  // horizontal: the rows within the radius, whole
    // No row centre lies on an edge: both are a half-integer off the centres.
    band.lo[2] = -HUGE_VAL, band.hi[2] = HUGE_VAL;
    band.a_min = std::max(band.a_min, -radius);
    band.a_max = std::min(band.a_max, radius);
  }
}

// Sets every row to the band's columns on it, or to none. The lines are copied: stores to
// the rows could overwrite the capsule's own members, as far as the compiler knows, and
// would make it read them again at every row.
void TCapsule::SetBandRows(TRowSpans& out) const {
  std::int64_t* const left = out.Lefts();
  std::int64_t* const right = out.Rights();
  const TBandLines lines = lines_;
  const std::int64_t top = top_, n = bottom_ - top_;
  const bool rectangular = lines.Rectangular();
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t l = INT64_MAX, r = INT64_MIN;
    if (rectangular && i > 0 && left[i - 1] < right[i - 1]) {
      if (lines.HasRow(top + i)) l = left[i - 1], r = right[i - 1];
    } else if (!lines.Columns(top + i, l, r)) {
      l = INT64_MAX, r = INT64_MIN;
    }
    left[i] = l;
    right[i] = r;
  }
}

// Widens the rows by those of the disc around (cx, cy), its row k on y = cy - w/2 + k; or,
// with left_cx < right_cx, by those of two discs on the same rows, each row reaching from
// the left one's left end to the right one's right end.
void TCapsule::AddDisc(std::int64_t left_cx, std::int64_t right_cx, std::int64_t cy, TRowSpans& out) const {
  const std::int64_t y0 = cy - w_ / 2;
  const std::int64_t first = std::max<std::int64_t>(top_ - y0, 0), end = std::min(bottom_ - y0, w_);
  if (first >= end) return;
  std::int64_t* const left = out.Lefts() + (y0 - top_);
  std::int64_t* const right = out.Rights() + (y0 - top_);
  const std::int64_t right_of = right_cx + odd_, w = w_;
  const std::int32_t* const half = disc_half_;
  auto add = [&](std::int64_t k, std::int64_t h) {
    left[k] = std::min(left[k], left_cx - h);
    right[k] = std::max(right[k], right_of + h);
  };
  if (half) {
    for (std::int64_t k = first; k < end; ++k) add(k, half[k]);
  } else {
    for (std::int64_t k = first; k < end; ++k) add(k, DiscHalf(w, k));
  }
}

void TCapsule::Write(TRowSpans& out) const {
  out.Resize(top_, bottom_);
  if (band_) {
    SetBandRows(out);
  } else {
    std::fill_n(out.Lefts(), bottom_ - top_, INT64_MAX);
    std::fill_n(out.Rights(), bottom_ - top_, INT64_MIN);
  }
  if (disc0_ && disc1_ && y0_ == y1_) {  // a horizontal line: both ends on the same rows
    AddDisc(std::min(x0_, x1_), std::max(x0_, x1_), y0_, out);
    return;
  }
  if (disc0_) AddDisc(x0_, x0_, y0_, out);
  if (disc1_) AddDisc(x1_, x1_, y1_, out);
}

}  // namespace

void CapsuleSpans(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                  std::int64_t width, std::int64_t height, TDiscTable& disc, TRowSpans& out) {
  TCapsule(x0, y0, x1, y1, pen_width, width, height, disc).Write(out);
}
