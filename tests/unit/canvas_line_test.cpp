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

// A wide line covers the pixels whose centre lies within half its width of the segment,
// which joins the pixel corners for an even width and the pixel centres for an odd one.
TEST_P(WideLineCapsule, IsTheCapsuleAroundTheSegment) {
  const Segment s = GetParam();
  TBitmap b(48, 40);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = s.width;
  cv.MoveTo(s.x0, s.y0);
  cv.LineTo(s.x1, s.y1);
  const long double r = s.width / 2.0L, c = s.width % 2 == 1 ? 0.5L : 0.0L;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const long double d = DistanceToSegment(x + 0.5L, y + 0.5L, s.x0 + c, s.y0 + c, s.x1 + c, s.y1 + c);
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
                                           Segment{24, 20, 24, 20, 18}, Segment{7, 31, 41, 9, 7},
                                           Segment{20, 4, 22, 36, 15}, Segment{24, 20, 24, 20, 11},
                                           Segment{40, 12, 6, 12, 9}, Segment{30, 36, 30, 3, 10}));

struct CapCase {
  int width, dx, dy;
};
class WideLineCap : public ::testing::TestWithParam<CapCase> {};

// Behind its start point a line of width 2R is exactly the dot Ellipse(x-R, y-R, x+R, y+R),
// and a line of no length is that dot: strokes start with the dot and go on with lines.
// An odd width w ends in the dot of size w around the pixel (x, y).
TEST_P(WideLineCap, CoincidesWithTheDot) {
  const CapCase c = GetParam();
  const int x = 24, y = 22, w = c.width, left = x - w / 2, top = y - w / 2;
  TBitmap line(48, 44), dot(48, 44);
  line.Canvas().Pen.Width = w;
  line.Canvas().MoveTo(x, y);
  line.Canvas().LineTo(x + c.dx, y + c.dy);
  dot.Canvas().Pen.Width = 0;
  dot.Canvas().Brush.SetColor(clBlack);
  dot.Canvas().Ellipse(left, top, left + w, top + w);
  const double centre = w % 2 == 1 ? 0.5 : 0.0;
  for (int py = 0; py < 44; ++py)
    for (int px = 0; px < 48; ++px) {
      const double along = (px + 0.5 - x - centre) * c.dx + (py + 0.5 - y - centre) * c.dy;
      if (along < 0 || (c.dx == 0 && c.dy == 0)) {
        EXPECT_EQ(line.Pixel(px, py), dot.Pixel(px, py)) << px << "," << py;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(, WideLineCap,
                         ::testing::Values(CapCase{6, 15, 0}, CapCase{8, 0, -12}, CapCase{12, 11, 7},
                                           CapCase{14, -13, 9}, CapCase{18, 20, 1}, CapCase{18, 0, 0},
                                           CapCase{6, 0, 0}, CapCase{3, 15, 0}, CapCase{7, 0, -12},
                                           CapCase{13, -13, 9}, CapCase{19, 20, 1}, CapCase{9, 0, 0}));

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

// A line of odd width is centred on the pixel its path runs through, one of even width on
// the pixel corner: width 3 along y = 12 covers rows 11..13, width 4 rows 10..13.
TEST(WideLine, OddWidthIsCentredOnThePixelEvenWidthOnItsCorner) {
  const struct {
    int width, first, last;
  } cases[] = {{2, 11, 12}, {3, 11, 13}, {4, 10, 13}, {5, 10, 14}, {9, 8, 16}, {18, 3, 20}};
  for (const auto& c : cases)
    for (bool vertical : {false, true}) {
      TBitmap b(24, 24);
      TCanvas& cv = b.Canvas();
      cv.Pen.Width = c.width;
      if (vertical) {
        cv.MoveTo(12, 2);
        cv.LineTo(12, 21);
      } else {
        cv.MoveTo(2, 12);
        cv.LineTo(21, 12);
      }
      for (int i = 0; i < 24; ++i) {
        const TColor across = vertical ? b.Pixel(i, 11) : b.Pixel(11, i);
        EXPECT_EQ(across == clBlack, i >= c.first && i <= c.last)
            << "width " << c.width << (vertical ? " column " : " row ") << i;
      }
    }
  // The round ends of width 3 are the 3 x 3 block around the end pixels.
  TBitmap b(12, 7);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = 3;
  cv.MoveTo(3, 3);
  cv.LineTo(8, 3);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            "............",
                            "............",
                            "..########..",
                            "..########..",
                            "..########..",
                            "............",
                            "............"}));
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
