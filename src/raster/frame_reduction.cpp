/*
 * Brings a picture to another bitmap's size, by averaging whole squares of pixels or by bilinear
 * interpolation. The two size checks look only at dimensions, and a nonzero WholeFactor is the n
 * that ReduceByWholeFactor asserts. Both converters fill dest at the size it already has, working
 * on the three colour bytes separately and setting alpha opaque. Resample works out its positions
 * and weights once per column and once per row, then combines them for each pixel.
 */
#include "raster/frame_reduction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/color.h"

int WholeFactor(int frame_width, int frame_height, int dest_width, int dest_height) {
  if (dest_width <= 0 || dest_height <= 0 || frame_width % dest_width != 0) return 0;
  const int n = frame_width / dest_width;
  // The product test also covers the height's remainder; a zero-width frame gives n = 0, hence no
  // factor.
  return n > 0 && frame_height == n * dest_height ? n : 0;
}

void ReduceByWholeFactor(const TBitmap& frame, int n, TBitmap& dest) {
  assert(n > 0 && frame.Width() == n * dest.Width() && frame.Height() == n * dest.Height());
  const std::uint32_t area = static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
  for (int y = 0; y < dest.Height(); ++y) {
    TPixel* to = dest.ScanLine(y);
    for (int x = 0; x < dest.Width(); ++x) {
      std::uint32_t sum[3] = {0, 0, 0};  // the colour's three bytes, low first
      for (int dy = 0; dy < n; ++dy) {
        const TPixel* from = frame.ScanLine(y * n + dy) + x * n;
        for (int dx = 0; dx < n; ++dx)
          for (int c = 0; c < 3; ++c) sum[c] += from[dx] >> (8 * c) & 0xFFu;
      }
      TColor mean = 0;
      // Adding half the area rounds to nearest: for n = 2, a sum of 510 gives (510 + 2) / 4 = 128.
      for (int c = 0; c < 3; ++c) mean |= (sum[c] + area / 2) / area << (8 * c);
      to[x] = ToPixel(mean);
    }
  }
}

bool SameScaleBothWays(int frame_width, int frame_height, int dest_width, int dest_height) {
  if (frame_width <= 0 || frame_height <= 0 || dest_width <= 0 || dest_height <= 0) return false;
  const double sx = double(frame_width) / dest_width, sy = double(frame_height) / dest_height;
  // The drift between the two ratios over dest's longer side must stay below one frame pixel: 1706
  // x 1066 onto 1280 x 800 gives about 0.4, so it passes.
  return std::abs(sx - sy) * std::max(dest_width, dest_height) < 1.0;
}

namespace {

// Where dest's pixel centres fall on frame's axis: the pixel before, and the weight of the next
// in 1/256ths (0 at the edges).
struct Tap {
  int at;
  std::uint32_t next_weight;
};

std::vector<Tap> Taps(int frame_size, int dest_size) {
  std::vector<Tap> taps(static_cast<std::size_t>(dest_size));
  const double ratio = double(frame_size) / dest_size;
  for (int i = 0; i < dest_size; ++i) {
    // Halves align pixel centres: from 4 pixels to 2, i = 1 gives 2.5, so pixel 2 with weight 128.
    const double u = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(frame_size - 1));
    const int at = std::min(static_cast<int>(u), frame_size - 1);
    taps[static_cast<std::size_t>(i)] = {at, static_cast<std::uint32_t>(std::lround((u - at) * 256))};
  }
  return taps;
}

}  // namespace

void Resample(const TBitmap& frame, TBitmap& dest) {
  // Taps needs a nonempty frame, or its clamp bounds would be reversed; dest stays untouched.
  if (frame.Width() <= 0 || frame.Height() <= 0) return;
  const std::vector<Tap> across = Taps(frame.Width(), dest.Width()), down = Taps(frame.Height(), dest.Height());
  const int last_x = frame.Width() - 1, last_y = frame.Height() - 1;
  for (int y = 0; y < dest.Height(); ++y) {
    const Tap& ty = down[static_cast<std::size_t>(y)];
    const TPixel* row0 = frame.ScanLine(ty.at);
    const TPixel* row1 = frame.ScanLine(std::min(ty.at + 1, last_y));
    TPixel* to = dest.ScanLine(y);
    for (int x = 0; x < dest.Width(); ++x) {
      const Tap& tx = across[static_cast<std::size_t>(x)];
      const int x1 = std::min(tx.at + 1, last_x);
      // The four weights add up to 65536, so a channel's sum plus the rounding half fits 32 bits.
      const std::uint32_t w11 = tx.next_weight * ty.next_weight, w10 = (256 - tx.next_weight) * ty.next_weight;
      const std::uint32_t w01 = tx.next_weight * (256 - ty.next_weight);
      const std::uint32_t w00 = (256 - tx.next_weight) * (256 - ty.next_weight);
      TColor mixed = 0;
      for (int c = 0; c < 3; ++c) {
        const auto channel = [c](TPixel p) { return p >> (8 * c) & 0xFFu; };
        const std::uint32_t sum = w00 * channel(row0[tx.at]) + w01 * channel(row0[x1]) + w10 * channel(row1[tx.at]) +
                                  w11 * channel(row1[x1]);
        mixed |= (sum + 32768) / 65536 << (8 * c);
      }
      to[x] = ToPixel(mixed);
    }
  }
}
