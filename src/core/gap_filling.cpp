// Closing the gaps of a half-tone or eraser stroke at its release: evenly spaced
// points along every recorded segment, each stamped or erased.
#include <algorithm>
#include <cmath>

#include "core/form.h"

namespace {

// Fill points farther than this from the surfaces cannot draw on them (the largest
// eraser square reaches 23 pixels from its centre).
constexpr long double kReach = 64;

// The range of i for which origin + i * step lies within [lo, hi] (a real interval).
void LimitSteps(long double origin, long double step, long double lo, long double hi, long double& first,
                long double& last) {
  if (step == 0) {
    if (origin < lo || origin > hi) last = first - 1;  // no i at all
    return;
  }
  long double a = (lo - origin) / step;
  long double b = (hi - origin) / step;
  if (a > b) std::swap(a, b);
  first = std::max(first, std::floor(a) - 1);
  last = std::min(last, std::ceil(b) + 1);
}

}  // namespace

void TForm1::FillStroke() {
  TFillList fill;
  fill.FillPointCount = 0;
  if (PlotPointCount < 2) return;
  fill.step = FillStep();
  for (int i = 0; i <= PlotPointCount - 2; ++i) FillSegment(fill, plotPoint[i], plotPoint[i + 1]);
  DrawFillPoints(fill);
}

int TForm1::FillStep() const {
  if (IsPenMode()) return (2 * PenRadius() + 2) / 3;  // a third of the half-tone dot's diameter
  return std::max(EraserRadius() / 3, 2);
}

void TForm1::FillSegment(TFillList& fill, TPoint A, TPoint B) {
  // 64-bit differences: a 32-bit square overflows for segments longer than 46340 pixels.
  const long double dx = static_cast<long double>(static_cast<std::int64_t>(B.X) - A.X);
  const long double dy = static_cast<long double>(static_cast<std::int64_t>(B.Y) - A.Y);
  long double dist = std::sqrt(dx * dx + dy * dy);
  if (dist == 0) dist = 1;
  const long double count = std::trunc(dist / fill.step);
  const long double ux = (dx / dist) * fill.step;
  const long double uy = (dy / dist) * fill.step;

  // Only the points that can reach a surface are visited, so that a segment out to the
  // far end of the coordinate range costs no more than one across the screen.
  const long double width = std::max(bmPen->Width(), Image1.Picture().Width());
  const long double height = std::max(bmPen->Height(), Image1.Picture().Height());
  long double first = 1, last = count;
  LimitSteps(A.X, ux, -kReach, width + kReach, first, last);
  LimitSteps(A.Y, uy, -kReach, height + kReach, first, last);
  for (long double i = first; i <= last; ++i) {
    // nearbyint rounds a value exactly halfway to the even neighbour.
    AddFillPoint(fill, A.X + static_cast<TCoord>(std::nearbyint(i * ux)),
                 A.Y + static_cast<TCoord>(std::nearbyint(i * uy)));
  }
}

void TForm1::AddFillPoint(TFillList& fill, TCoord x, TCoord y) {
  // A full list is drawn and restarted: stamps and erasures of one stroke give the same
  // pixels in any grouping, so a long stroke ends exactly as if the list had no limit.
  if (fill.FillPointCount == kPointCapacity) DrawFillPoints(fill);
  fill.fillPoint[fill.FillPointCount] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  ++fill.FillPointCount;
}

void TForm1::DrawFillPoints(TFillList& fill) {
  if (IsPenMode()) {
    TCanvas& display = Image1.Canvas();
    TCanvas& ink = bmPen->Canvas();
    for (int i = 0; i < fill.FillPointCount; ++i) StampPattern(display, fill.fillPoint[i].X, fill.fillPoint[i].Y);
    for (int i = 0; i < fill.FillPointCount; ++i) StampPattern(ink, fill.fillPoint[i].X, fill.fillPoint[i].Y);
  } else if (IsEraserMode()) {
    for (int i = 0; i < fill.FillPointCount; ++i) EraseAt(fill.fillPoint[i].X, fill.fillPoint[i].Y);
  }
  fill.FillPointCount = 0;
}

// The record is full in the middle of a stroke: its gaps are filled now, as the release
// would fill them, and the record starts again from its last point.
void TForm1::FillRecordedPoints() {
  const TPoint last = plotPoint[PlotPointCount - 1];
  const bool filled_at_release = IsEraserMode() || (IsPenMode() && !strokeIsSolid);
  if (filled_at_release) {
    FillStroke();
    if (IsEraserMode()) DrawEraserFrame(bx, by);  // the fill may have erased part of it
  }
  plotPoint[0] = last;
  PlotPointCount = 1;
}
