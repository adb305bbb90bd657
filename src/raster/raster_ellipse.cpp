#include "raster/raster_ellipse.h"

#include <cmath>

#include "raster/raster_math.h"

namespace {

// Insets are stored as 32-bit values.
constexpr std::int64_t kMaxTableWidth = std::int64_t{1} << 30;

}  // namespace

TEllipseRows::TEllipseRows(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                           TEllipseTable& table)
    : left_(left), top_(top), width_(width), height_(height) {
  if (height > TEllipseTable::kMaxRows || width > kMaxTableWidth) return;
  if (table.width != width || table.height != height) {
    table.inset.resize(static_cast<std::size_t>(height));
    for (std::int64_t k = 0; k < height; ++k) {
      const std::int64_t u = ComputeHalfSpan(k);
      table.inset[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(u < 0 ? -1 : (width - 1 - u) / 2);
    }
    table.width = width;
    table.height = height;
  }
  table_ = table.inset.data();
}

// In doubled coordinates relative to the centre, a pixel centre is (u, v) with
// u = 2 * column + 1 - width and v = 2 * row + 1 - height; it is covered when
// u^2 * height^2 + v^2 * width^2 <= width^2 * height^2.
std::int64_t TEllipseRows::ComputeHalfSpan(std::int64_t k) const {
  const std::int64_t w = width_, h = height_;
  const std::int64_t v = std::abs(2 * k + 1 - h);  // < h
  std::uint64_t q;                                  // floor of the largest u^2 allowed
  constexpr std::int64_t kExact = std::int64_t{1} << 31;
  if (w == h && w <= kExact) {
    q = static_cast<std::uint64_t>(w * w - v * v);
  } else if (w <= kExact && h <= kExact) {
    // Exact: w^2 * (h^2 - v^2) < 2^124.
    const unsigned __int128 h2 = static_cast<unsigned __int128>(h) * h;
    const unsigned __int128 rest = static_cast<unsigned __int128>(h - v) * static_cast<unsigned __int128>(h + v);
    const unsigned __int128 num = static_cast<unsigned __int128>(w) * w * rest;
    q = static_cast<std::uint64_t>(num / h2);
  } else {
    // Beyond two billion pixels across, exactness gives way to long double; the result
    // still depends on the size alone.
    const long double t = static_cast<long double>(w) *
                          std::sqrt(static_cast<long double>(h - v) * static_cast<long double>(h + v)) /
                          static_cast<long double>(h);
    const long double uq = std::floor(t);
    std::int64_t u = uq >= static_cast<long double>(w) ? w : static_cast<std::int64_t>(uq);
    if (((u ^ (w + 1)) & 1) != 0) --u;
    return u;
  }
  std::int64_t u = static_cast<std::int64_t>(raster::ISqrt(q));
  if (((u ^ (w + 1)) & 1) != 0) --u;  // u has the parity of width + 1
  return u;
}
