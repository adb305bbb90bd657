#include <gtest/gtest.h>

#include <cmath>

#include "canvas_test_helpers.h"

using namespace canvas_test;

namespace {

TEST(ThinLine, IsBresenhamWithoutItsEndPixel) {
  TBitmap b(8, 5);
  TCanvas& cv = b.Canvas();
  cv.MoveTo(1, 1);
  cv.LineTo(7, 3);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            "........",
                            ".##.....",
                            "...###..",
                            "......#.",  // (7, 3) itself stays undrawn
                            "........"}));
  EXPECT_EQ(cv.PenX(), 7);
  EXPECT_EQ(cv.PenY(), 3);
}

TEST(ThinLine, SteepAndBackwardsLinesStopBeforeTheEnd) {
  TBitmap b(5, 6);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = 0;
  cv.MoveTo(3, 5);
  cv.LineTo(2, 0);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            ".....",
                            "..#..",
                            "..#..",
                            "...#.",
                            "...#.",
                            "...#."}));
}

// A step that lands exactly halfway between two rows (or columns) takes the smaller one,
// so a line and its reverse cover the same pixels between their ends.
TEST(ThinLine, HalfwayStepTakesTheSmallerCoordinateEitherWay) {
  const struct {
    int x0, y0, x1, y1;
    std::vector<std::string> picture;
  } cases[] = {
      {0, 0, 6, 3, {"##......", "..##....", "....##..", "........", "........"}},
      {6, 3, 0, 0, {".#......", "..##....", "....##..", "......#.", "........"}},
      {1, 0, 3, 4, {".#......", ".#......", "..#.....", "..#.....", "........"}},
      {3, 4, 1, 0, {"........", ".#......", "..#.....", "..#.....", "...#...."}},
  };
  for (const auto& c : cases) {
    TBitmap b(8, 5);
    b.Canvas().MoveTo(c.x0, c.y0);
    b.Canvas().LineTo(c.x1, c.y1);
    EXPECT_EQ(Picture(b), c.picture) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
  for (bool reverse : {false, true}) {
    TBitmap b(12, 12);
    b.Canvas().MoveTo(reverse ? 10 : 8, reverse ? 9 : 8);
    b.Canvas().LineTo(reverse ? 8 : 10, reverse ? 8 : 9);
    EXPECT_EQ(b.Pixel(9, 8), clBlack) << reverse;
    EXPECT_EQ(b.Pixel(9, 9), clWhite) << reverse;
  }
}

TEST(ThinLine, ZeroLengthDrawsNothing) {
  TBitmap b(4, 4);
  int changes = 0;
  b.Canvas().OnChange = [&](const TCanvasRect&) { ++changes; };
  b.Canvas().MoveTo(2, 2);
  b.Canvas().LineTo(2, 2);
  EXPECT_EQ(b.Pixel(2, 2), clWhite);
  EXPECT_EQ(changes, 0);
}

// A line from far outside crosses the surface on exactly the pixels of the same line
// walked in full: the clipping skips steps, it does not move them, and keeps the rule for
// halfway steps (the second and third lines have one at every other step).
TEST(ThinLine, ClippingKeepsThePixelsOfTheWholeLine) {
  const struct {
    std::int64_t x0, y0, x1, y1;
  } lines[] = {{-3'000'000'000LL, -1'000'000'017LL, 3'000'000'011LL, 1'000'000'003LL},
               {-2'000'000'000LL, -1'000'000'000LL, 2'000'000'000LL, 1'000'000'000LL},
               {-2'000'000'000LL, 1'000'000'010LL, 2'000'000'000LL, -999'999'990LL}};
  for (const auto& l : lines) {
    TBitmap b(40, 30);
    b.Canvas().MoveTo(l.x0, l.y0);
    b.Canvas().LineTo(l.x1, l.y1);
    // The reference: o(i) = round(i * |dy| / dx) along the major axis, a tie to the
    // smaller y, end excluded.
    const __int128 dx = l.x1 - l.x0, dy = l.y1 > l.y0 ? l.y1 - l.y0 : l.y0 - l.y1;
    int drawn = 0;
    for (int x = 0; x < 40; ++x) {
      const __int128 i = x - l.x0;
      const std::int64_t y = l.y1 > l.y0 ? l.y0 + static_cast<std::int64_t>((2 * i * dy + dx - 1) / (2 * dx))
                                         : l.y0 - static_cast<std::int64_t>((2 * i * dy + dx) / (2 * dx));
      for (int yy = 0; yy < 30; ++yy) EXPECT_EQ(b.Pixel(x, yy) == clBlack, yy == y) << x << "," << yy;
      drawn += (y >= 0 && y < 30);
    }
    EXPECT_GT(drawn, 5);
  }
}

// Pixel centre (px + 0.5, py + 0.5) against the segment, in long double.
long double DistanceToSegment(long double px, long double py, long double ax, long double ay, long double bx,
                              long double by) {
  const long double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  long double t = len2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / len2;
  t = std::clamp<long double>(t, 0, 1);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Segment {
  int x0, y0, x1, y1, width;
};

class WideLineCapsule : public ::testing::TestWithParam<Segment> {};

// A wide line covers the pixels whose centre lies within half its width of the segment.
TEST_P(WideLineCapsule, IsTheCapsuleAroundTheSegment) {
  const Segment s = GetParam();
  TBitmap b(48, 40);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = s.width;
  cv.MoveTo(s.x0, s.y0);
  cv.LineTo(s.x1, s.y1);
  const long double r = s.width / 2.0L;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const long double d = DistanceToSegment(x + 0.5L, y + 0.5L, s.x0, s.y0, s.x1, s.y1);
      if (d < r - 1e-9L) {
        EXPECT_EQ(b.Pixel(x, y), clBlack) << x << "," << y;
      } else if (d > r + 1e-9L) {
        EXPECT_EQ(b.Pixel(x, y), clWhite) << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(, WideLineCapsule,
                         ::testing::Values(Segment{5, 20, 40, 20, 6}, Segment{20, 3, 20, 35, 8},
                                           Segment{6, 6, 40, 30, 18}, Segment{40, 5, 8, 33, 12},
                                           Segment{10, 30, 13, 8, 14}, Segment{-30, -20, 70, 50, 9},
                                           Segment{24, 20, 24, 20, 18}));

struct CapCase {
  int radius, dx, dy;
};
class WideLineCap : public ::testing::TestWithParam<CapCase> {};

// Behind its start point a line of width 2R is exactly the dot Ellipse(x-R, y-R, x+R, y+R),
// and a line of no length is that dot: strokes start with the dot and go on with lines.
TEST_P(WideLineCap, CoincidesWithTheDot) {
  const CapCase c = GetParam();
  const int x = 24, y = 22, R = c.radius;
  TBitmap line(48, 44), dot(48, 44);
  line.Canvas().Pen.Width = 2 * R;
  line.Canvas().MoveTo(x, y);
  line.Canvas().LineTo(x + c.dx, y + c.dy);
  dot.Canvas().Pen.Width = 0;
  dot.Canvas().Brush.SetColor(clBlack);
  dot.Canvas().Ellipse(x - R, y - R, x + R, y + R);
  for (int py = 0; py < 44; ++py)
    for (int px = 0; px < 48; ++px) {
      const double along = (px + 0.5 - x) * c.dx + (py + 0.5 - y) * c.dy;
      if (along < 0 || (c.dx == 0 && c.dy == 0)) {
        EXPECT_EQ(line.Pixel(px, py), dot.Pixel(px, py)) << px << "," << py;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(, WideLineCap,
                         ::testing::Values(CapCase{3, 15, 0}, CapCase{4, 0, -12}, CapCase{6, 11, 7},
                                           CapCase{7, -13, 9}, CapCase{9, 20, 1}, CapCase{9, 0, 0},
                                           CapCase{3, 0, 0}));

// One segment is drawn on two surfaces in a row; a smaller surface must get its own,
// clipped rows, identical to the larger one's where both exist.
TEST(WideLine, SameSegmentOnSurfacesOfTwoSizesClipsToEach) {
  TBitmap big(48, 40), small(20, 15), again(48, 40);
  for (TBitmap* b : {&big, &small, &again}) {
    b->Canvas().Pen.Width = 12;
    b->Canvas().MoveTo(3, 30);
    b->Canvas().LineTo(40, 4);
  }
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(small.Pixel(x, y), big.Pixel(x, y)) << x << "," << y;
  EXPECT_TRUE(SamePixels(big, again));
  EXPECT_EQ(big.Pixel(40, 4), clBlack);
}

// Odd widths put a row exactly on each edge: only one of the two belongs to the line.
TEST(WideLine, HorizontalLineIsExactlyItsWidthHigh) {
  for (int width : {2, 3, 6, 9, 15, 18}) {
    TBitmap b(40, 40);
    TCanvas& cv = b.Canvas();
    cv.Pen.Width = width;
    cv.MoveTo(12, 20);
    cv.LineTo(28, 20);
    int rows = 0;
    for (int y = 0; y < 40; ++y) rows += b.Pixel(20, y) == clBlack;
    EXPECT_EQ(rows, width) << "width " << width;
    EXPECT_EQ(b.Pixel(20, 20 - width / 2), clBlack) << "width " << width;
    EXPECT_EQ(b.Pixel(20, 19 + width / 2), clBlack) << "width " << width;
  }
  TBitmap b(16, 16);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = 6;
  cv.MoveTo(4, 8);
  cv.LineTo(12, 8);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(b.Pixel(x, 7) == clBlack, x >= 1 && x < 15) << x;
}

TEST(Pen, ClearPenDrawsNoLineButMovesThePen) {
  TBitmap b(8, 8);
  TCanvas& cv = b.Canvas();
  cv.Pen.Style = psClear;
  cv.Pen.Width = 4;
  cv.LineTo(7, 7);
  EXPECT_EQ(b.Pixel(3, 3), clWhite);
  EXPECT_EQ(cv.PenX(), 7);
}

}  // namespace
