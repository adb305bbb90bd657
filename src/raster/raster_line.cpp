#include "raster/raster_line.h"

#include <cmath>
#include <vector>

namespace {

// The disc of one pen width is drawn at both ends of every line segment: its half-spans
// are computed once per width.
constexpr std::int64_t kMaxCachedWidth = 4096;

struct TDiscCache {
  std::int64_t width = -1;
  std::vector<std::int32_t> half;
};
thread_local TDiscCache disc_cache;

// On the row at doubled offset v from the centre, the disc holds the pixels whose doubled
// offset from the centre is at most s = isqrt(w^2 - v^2). For an even width the centre is
// a pixel corner: columns [cx - h, cx + h), h = (s + 1) / 2; for an odd width it is the
// centre of pixel cx: columns [cx - h, cx + h + 1), h = s / 2.
std::int64_t DiscHalf(std::int64_t w, std::int64_t v) {
  const auto s = static_cast<std::int64_t>(raster::ISqrt(static_cast<std::uint64_t>(w * w - v * v)));
  return (s + 1 - (w & 1)) >> 1;
}

const std::int32_t* DiscHalfSpans(std::int64_t w) {
  if (w > kMaxCachedWidth) return nullptr;
  if (disc_cache.width != w) {
    disc_cache.width = w;
    disc_cache.half.assign(static_cast<std::size_t>(w / 2 + 1), 0);
    const std::int64_t odd = w & 1;
    for (std::int64_t j = 0; 2 * j + 1 - odd <= w; ++j)
      disc_cache.half[j] = static_cast<std::int32_t>(DiscHalf(w, 2 * j + 1 - odd));
  }
  return disc_cache.half.data();
}

}  // namespace

TCapsuleRows::TCapsuleRows(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                           std::int64_t width, std::int64_t height)
    : width_(width), height_(height), w_(std::max(pen_width, 0)), odd_(w_ & 1), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
  // Clip the segment to the surface grown by more than the radius: whatever lies within
  // the radius of a surface pixel is kept, so the visible pixels do not change.
  const double margin = static_cast<double>(w_ / 2 + 2);
  const double bx0 = -margin, by0 = -margin;
  const double bx1 = static_cast<double>(width) + margin, by1 = static_cast<double>(height) + margin;
  const double centre = odd_ ? 0.5 : 0.0;
  const double fx0 = static_cast<double>(x0) + centre, fy0 = static_cast<double>(y0) + centre;
  const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
  double t0 = 0.0, t1 = 1.0;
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
  if (!clip(-dx, fx0 - bx0) || !clip(dx, bx1 - fx0) || !clip(-dy, fy0 - by0) || !clip(dy, by1 - fy0)) return;

  disc0_ = t0 == 0.0;
  disc1_ = t1 == 1.0 && (x1 != x0 || y1 != y0);
  if (disc0_ || disc1_) disc_half_ = DiscHalfSpans(w_);
  double ylo, yhi;
  if (x1 != x0 || y1 != y0) {
    band_ = true;
    const double length = std::hypot(dx, dy);
    const double ex = dx / length, ey = dy / length;
    const double px = fx0 + t0 * dx;
    py_ = fy0 + t0 * dy;
    const double len = (t1 - t0) * length;
    const double radius = static_cast<double>(w_) / 2.0;
    a_min_ = -HUGE_VAL;
    a_max_ = HUGE_VAL;
    // Along the segment: 0 <= (X - px) ex + a ey <= len.
    if (ex != 0.0) {
      const double first[2] = {px, -ey / ex}, last[2] = {px + len / ex, -ey / ex};
      const double* low = ex > 0 ? first : last;
      const double* high = ex > 0 ? last : first;
      lo_[0] = low[0], lo_[1] = low[1], hi_[0] = high[0], hi_[1] = high[1];
    } else {  // vertical: the rows between the ends, whole
      lo_[0] = -HUGE_VAL, hi_[0] = HUGE_VAL;
      a_min_ = std::min(0.0, len * ey);
      a_max_ = std::max(0.0, len * ey);
    }
    // Across it: |(X - px) ey - a ex| <= radius.
    if (ey != 0.0) {
      const double minus[2] = {px - radius / ey, ex / ey}, plus[2] = {px + radius / ey, ex / ey};
      const double* low = ey > 0 ? minus : plus;
      const double* high = ey > 0 ? plus : minus;
      lo_[2] = low[0], lo_[3] = low[1], hi_[2] = high[0], hi_[3] = high[1];
    } else {  // horizontal: the rows within the radius, whole
      lo_[2] = -HUGE_VAL, hi_[2] = HUGE_VAL;
      // No row centre lies on an edge: both are a half-integer off the centres.
      a_min_ = std::max(a_min_, -radius);
      a_max_ = std::min(a_max_, radius);
    }
    const double qy = fy0 + t1 * dy;
    ylo = std::min(py_, qy);
    yhi = std::max(py_, qy);
  } else {
    ylo = yhi = fy0;
  }
  const double reach = static_cast<double>(w_) / 2.0 + 1.0;
  top_ = static_cast<std::int64_t>(std::max(0.0, std::floor(ylo - reach)));
  bottom_ = static_cast<std::int64_t>(std::min(static_cast<double>(height), std::ceil(yhi + reach)));
}


const TRowSpans& CapsuleSpans(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                              std::int64_t width, std::int64_t height) {
  struct TCache {
    bool valid = false;
    std::int64_t key[7] = {};
    TRowSpans spans;
  };
  thread_local TCache cache;
  const std::int64_t key[7] = {x0, y0, x1, y1, pen_width, width, height};
  if (cache.valid && std::equal(key, key + 7, cache.key)) return cache.spans;
  const TCapsuleRows rows(x0, y0, x1, y1, pen_width, width, height);
  TRowSpans& s = cache.spans;
  s.top = rows.Top();
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(rows.Bottom() - rows.Top(), 0));
  s.left.resize(n);
  s.right.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t l = 0, r = 0;
    if (!rows.Row(rows.Top() + static_cast<std::int64_t>(i), l, r)) l = r = 0;
    s.left[i] = l;
    s.right[i] = r;
  }
  std::copy(key, key + 7, cache.key);
  cache.valid = true;
  return s;
}
