#pragma once
// Integer helpers of the raster engine: clamping of far coordinates, floor and ceiling
// division, integer square roots.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace raster {

// Coordinates are clamped to +-kFar on entry. No surface comes near it, and it leaves room
// for sizes, squares of differences (in 128 bits) and pen widths without overflow.
constexpr std::int64_t kFar = std::int64_t{1} << 40;

inline std::int64_t ClampFar(std::int64_t v) { return std::clamp(v, -kFar, kFar); }

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}
inline __int128 CeilDiv128(__int128 a, __int128 b) {  // b > 0
  __int128 q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}
inline std::int64_t Mod(std::int64_t a, std::int64_t m) {  // m > 0; result in [0, m)
  std::int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// floor(sqrt(n)), exact for every 64-bit n.
inline std::uint64_t ISqrt(std::uint64_t n) {
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && static_cast<unsigned __int128>(r) * r > n) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace raster
