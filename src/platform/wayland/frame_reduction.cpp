/*
 * Finds the whole factor between a frame and a smaller bitmap, and averages the frame's squares
 * byte by byte with integers.
 */
#include "platform/wayland/frame_reduction.h"

#include <cassert>
#include <cstdint>

#include "raster/color.h"

int WholeFactor(int frame_width, int frame_height, int dest_width, int dest_height) {
  // 2560 x 1440 onto 1280 x 720 gives 2; onto 1280 x 721 it gives 0, as 2 * 721 is 1442.
  if (dest_width <= 0 || dest_height <= 0 || frame_width % dest_width != 0) return 0;
  const int n = frame_width / dest_width;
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
      // Half the area is added to round to nearest: at n = 2 a sum of 10 gives (10 + 2) / 4 = 3.
      for (int c = 0; c < 3; ++c) mean |= (sum[c] + area / 2) / area << (8 * c);
      to[x] = ToPixel(mean);
    }
  }
}
