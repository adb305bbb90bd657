#include "core/raster_line.h"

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

const std::int32_t* DiscHalfSpans(std::int64_t w) {
  if (w > kMaxCachedWidth) return nullptr;
  if (disc_cache.width != w) {
    disc_cache.width = w;
    disc_cache.half.assign(static_cast<std::size_t>((w + 1) / 2), 0);
    for (std::int64_t j = 0; 2 * j + 1 <= w; ++j)
      disc_cache.half[j] = static_cast<std::int32_t>(raster::ISqrt(static_cast<std::uint64_t>(w * w - (2 * j + 1) * (2 * j + 1))));
  }
  return disc_cache.half.data();
}

// Pixel columns whose centre px + 0.5 lies in [lo, hi], limited to [-1, limit].
bool CentresIn(double lo, double hi, std::int64_t limit, std::int64_t& l, std::int64_t& r) {
  lo = std::ceil(lo - 0.5);
  hi = std::floor(hi - 0.5);
  if (!(lo <= hi)) return false;
  lo = std::max(lo, -1.0);
  hi = std::min(hi, static_cast<double>(limit));
  if (lo > hi) return false;
  l = static_cast<std::int64_t>(lo);
  r = static_cast<std::int64_t>(hi) + 1;
  return true;
}

}  // namespace

TCapsuleRows::TCapsuleRows(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                           std::int64_t width, std::int64_t height)
    : width_(width), height_(height), w_(std::max(pen_width, 0)), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
  // Clip the segment to the surface grown by more than the radius: whatever lies within
  // the radius of a surface pixel is kept, so the visible pixels do not change.
  const double margin = static_cast<double>(w_ / 2 + 2);
  const double bx0 = -margin, by0 = -margin;
  const double bx1 = static_cast<double>(width) + margin, by1 = static_cast<double>(height) + margin;
  const double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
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
    ex_ = dx / length;
    ey_ = dy / length;
    px_ = fx0 + t0 * dx;
    py_ = fy0 + t0 * dy;
    len_ = (t1 - t0) * length;
    radius_ = static_cast<double>(w_) / 2.0;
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

bool TCapsuleRows::DiscRow(std::int64_t cx, std::int64_t cy, std::int64_t y, std::int64_t& l,
                           std::int64_t& r) const {
  // Pixel centres in doubled coordinates: (2 px + 1 - 2 cx)^2 + (2 py + 1 - 2 cy)^2 <= w^2.
  const std::int64_t v = std::llabs(2 * y + 1 - 2 * cy);
  if (v > w_) return false;
  const std::int64_t s =
      disc_half_ ? disc_half_[(v - 1) / 2] : static_cast<std::int64_t>(raster::ISqrt(static_cast<std::uint64_t>(w_ * w_ - v * v)));
  l = raster::CeilDiv(2 * cx - 1 - s, 2);
  r = raster::FloorDiv(2 * cx - 1 + s, 2) + 1;
  return l < r;
}

bool TCapsuleRows::BandRow(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
  const double a = static_cast<double>(y) + 0.5 - py_;
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  // Along the segment: 0 <= (X - px) * ex + a * ey <= len.
  const double along = a * ey_;
  if (ex_ != 0.0) {
    const double p = px_ + (0.0 - along) / ex_, q = px_ + (len_ - along) / ex_;
    lo = std::min(p, q);
    hi = std::max(p, q);
  } else if (along < 0.0 || along > len_) {
    return false;
  }
  // Across it: |(X - px) * ey - a * ex| <= radius.
  const double across = a * ex_;
  if (ey_ != 0.0) {
    const double p = px_ + (across - radius_) / ey_, q = px_ + (across + radius_) / ey_;
    lo = std::max(lo, std::min(p, q));
    hi = std::min(hi, std::max(p, q));
  } else if (std::fabs(a) > radius_) {
    return false;
  }
  return CentresIn(lo, hi, width_, l, r);
}

bool TCapsuleRows::Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
  bool any = false;
  std::int64_t pl, pr;
  auto merge = [&](bool got) {
    if (!got) return;
    if (!any) {
      l = pl;
      r = pr;
      any = true;
    } else {
      l = std::min(l, pl);
      r = std::max(r, pr);
    }
  };
  if (band_) merge(BandRow(y, pl, pr));
  if (disc0_) merge(DiscRow(x0_, y0_, y, pl, pr));
  if (disc1_) merge(DiscRow(x1_, y1_, y, pl, pr));
  if (!any) return false;
  l = std::max<std::int64_t>(l, 0);
  r = std::min<std::int64_t>(r, width_);
  return l < r;
}
