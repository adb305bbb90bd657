#pragma once
// Which pixels a line covers. A one-pixel line: Bresenham's pixels from the start up to,
// not including, the end point. A wide line: the pixels whose centre lies within half
// the width of the segment (a capsule). The segment joins the pixel corners (x, y) for an
// even width w and the pixel centres (x + 0.5, y + 0.5) for an odd one, so its ends are
// exactly the disc Ellipse(x - w/2, y - w/2, x - w/2 + w, y - w/2 + w).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "raster/raster_math.h"
#include "raster/shape_buffers.h"

namespace raster {

// A one-pixel line walked along its major axis a: step i in [0, da) is at a0 + sa * i on
// the major axis and b0 + sb * o(i) on the minor one, o(i) = round(i * db / da) with a
// tie to the smaller coordinate: o(i) = floor((2 i db + tie) / (2 da)), tie = da - 1 when
// b grows (a half rounds down), da when it falls (a half rounds up).
struct TLineWalk {
  bool x_major = true;
  std::int64_t a0 = 0, b0 = 0, sa = 1, sb = 1, da = 0, db = 0, tie = 0;
  std::int64_t a_size = 0, b_size = 0;  // the surface along each axis
};

TLineWalk MakeLineWalk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                       std::int64_t height);
// The steps [lo, hi] whose pixels lie on the surface; false when there are none.
bool VisibleSteps(const TLineWalk& w, std::int64_t& lo, std::int64_t& hi);

}  // namespace raster

// Calls put(x, y) for every pixel of the one-pixel line from (x0, y0) to (x1, y1), end
// pixel excluded, that lies inside width x height, in order from the start. Only the
// visible part is walked. Coordinates must lie within +-raster::kFar.
template <class Put>
void ForEachLinePixel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                      std::int64_t height, Put&& put) {
  const raster::TLineWalk w = raster::MakeLineWalk(x0, y0, x1, y1, width, height);
  std::int64_t lo = 0, hi = -1;
  if (!raster::VisibleSteps(w, lo, hi)) return;
  const __int128 num = static_cast<__int128>(2) * lo * w.db + w.tie;
  std::int64_t o = static_cast<std::int64_t>(num / (2 * w.da));
  std::int64_t rem = static_cast<std::int64_t>(num % (2 * w.da));
  for (std::int64_t i = lo; i <= hi; ++i) {
    const std::int64_t a = w.a0 + w.sa * i, b = w.b0 + w.sb * o;
    if (w.x_major) put(a, b);
    else put(b, a);
    rem += 2 * w.db;
    if (rem >= 2 * w.da) {
      rem -= 2 * w.da;
      ++o;
    }
  }
}

// Writes the rows of a wide line (a capsule) from (x0, y0) to (x1, y1) on a width x height
// surface into out: the surface's rows that it may cover, with columns that can reach a
// little beyond the surface's (PaintRows clips them). The round ends' rows come from disc,
// filled first unless it holds this pen width already.
void CapsuleSpans(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int pen_width,
                  std::int64_t width, std::int64_t height, TDiscTable& disc, TRowSpans& out);
