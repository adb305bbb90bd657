#include <gtest/gtest.h>

#include <climits>

#include "canvas_test_helpers.h"

using namespace canvas_test;

namespace {

TEST(Ellipse, SmallDiscIsExact) {
  TBitmap b(8, 8);
  TCanvas& cv = b.Canvas();
  cv.Pen.Style = psClear;
  cv.Brush.SetColor(clRed);
  cv.Ellipse(1, 1, 7, 7);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            "........",
                            "..RRRR..",
                            ".RRRRRR.",
                            ".RRRRRR.",
                            ".RRRRRR.",
                            ".RRRRRR.",
                            "..RRRR..",
                            "........"}));
}

TEST(Ellipse, OutlineIsTheRimOfTheFilledShape) {
  TBitmap b(9, 7);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = 1;
  cv.Pen.Color = clBlue;
  cv.Brush.SetColor(clRed);
  cv.Ellipse(0, 0, 9, 7);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            "..BBBBB..",
                            ".BRRRRRB.",
                            "BRRRRRRRB",
                            "BRRRRRRRB",
                            "BRRRRRRRB",
                            ".BRRRRRB.",
                            "..BBBBB.."}));
}

// A wide outline uses two shapes at once (the grown and the shrunk ellipse); making the
// second must not change the first, whatever shapes the canvas drew before.
TEST(Ellipse, WideOutlineIsTheSameWhateverWasDrawnBefore) {
  auto draw = [](bool with_history) {
    TBitmap b(30, 30);  // a canvas of its own keeps no rows of earlier shapes
    TCanvas& cv = b.Canvas();
    if (with_history)
      for (int size : {18, 10, 3, 4}) {
        cv.Pen.Style = psClear;
        cv.Ellipse(0, 0, size, size);
        cv.Pen.Style = psSolid;
        cv.Pen.Width = 6;
        cv.Ellipse(1, 1, size + 3, size + 1);
      }
    Fill(b, clWhite);
    cv.Pen.Style = psSolid;
    cv.Pen.Width = 8;
    cv.Brush.SetColor(clRed);
    cv.Ellipse(10, 10, 20, 20);
    return Picture(b);
  };
  EXPECT_EQ(draw(true), draw(false));
}

struct Box {
  int w, h;
};
class EllipseShape : public ::testing::TestWithParam<Box> {};

// The covered pixels depend on the rectangle's size alone, are mirror-symmetric, and the
// outline plus the fill cover exactly what a fill alone covers.
TEST_P(EllipseShape, IsSymmetricTheSameEverywhereAndOutlinedOnItsRim) {
  const Box s = GetParam();
  const int W = 2 * s.w + 10, H = 2 * s.h + 10;
  TBitmap fill(W, H), moved(W, H), both(W, H);
  auto setup = [](TCanvas& cv, TPenStyle pen) {
    cv.Pen.Style = pen;
    cv.Pen.Width = 0;
    cv.Pen.Color = clBlue;
    cv.Brush.SetColor(clRed);
  };
  setup(fill.Canvas(), psClear);
  setup(moved.Canvas(), psClear);
  setup(both.Canvas(), psSolid);
  fill.Canvas().Ellipse(2, 3, 2 + s.w, 3 + s.h);
  moved.Canvas().Ellipse(7 + s.w, 5 + s.h, 7 + 2 * s.w, 5 + 2 * s.h);
  both.Canvas().Ellipse(2, 3, 2 + s.w, 3 + s.h);
  auto in = [&](int x, int y) { return fill.Pixel(x, y) == clRed; };
  int count = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool inside = in(x, y);
      count += inside;
      const bool in_box = x >= 2 && x < 2 + s.w && y >= 3 && y < 3 + s.h;
      if (!in_box) {
        EXPECT_FALSE(inside);
        continue;
      }
      const int mx = 2 + s.w - 1 - (x - 2), my = 3 + s.h - 1 - (y - 3);
      EXPECT_EQ(inside, in(mx, y)) << "mirror x " << x << "," << y;
      EXPECT_EQ(inside, in(x, my)) << "mirror y " << x << "," << y;
      EXPECT_EQ(inside, moved.Pixel(x + 5 + s.w, y + 2 + s.h) == clRed) << x << "," << y;
      const bool rim = inside && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
      EXPECT_EQ(both.Pixel(x, y), inside ? (rim ? clBlue : clRed) : clWhite) << x << "," << y;
    }
  EXPECT_GT(count, 0);
}

INSTANTIATE_TEST_SUITE_P(, EllipseShape,
                         ::testing::Values(Box{1, 1}, Box{2, 2}, Box{8, 8}, Box{20, 20}, Box{7, 7}, Box{21, 9},
                                           Box{4, 15}, Box{30, 3}, Box{1, 12}));

TEST(Ellipse, ReversedCornersDrawTheSameShape) {
  TBitmap a(12, 12), b(12, 12);
  a.Canvas().Ellipse(1, 2, 10, 11);
  b.Canvas().Ellipse(10, 11, 1, 2);
  EXPECT_TRUE(SamePixels(a, b));
}

// A huge ellipse costs only its rows on the surface and still has the right shape there:
// near the centre of a very wide, 20-pixel-high ellipse every row of it is covered.
TEST(Ellipse, HugeEllipseIsClippedWithoutOverflow) {
  TBitmap b(16, 16);
  TCanvas& cv = b.Canvas();
  cv.Pen.Style = psClear;
  cv.Brush.SetColor(clRed);
  cv.Ellipse(std::int64_t{INT32_MIN} - 4000, -10, std::int64_t{INT32_MAX} + 4000, 10);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(b.Pixel(x, y) == clRed, y < 10) << x << "," << y;
  TBitmap c(16, 16);
  c.Canvas().Brush.SetColor(clRed);
  c.Canvas().Ellipse(INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX);
  EXPECT_EQ(c.Pixel(8, 8), clRed);  // deep inside: the fill, far from the outline
  EXPECT_EQ(c.Pixel(0, 15), clRed);
}

TEST(Rectangle, OnePixelPenOutlinesTheBorderAndFillsInside) {
  TBitmap b(7, 6);
  TCanvas& cv = b.Canvas();
  cv.Pen.Color = clBlue;
  cv.Brush.SetColor(clRed);
  cv.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            ".......",
                            ".BBBBB.",
                            ".BRRRB.",
                            ".BRRRB.",
                            ".BBBBB.",
                            "......."}));
}

// Without an outline the fill stops one pixel short of the right and bottom edges, as the
// platform's Rectangle does with a null pen; corners given in any order are sorted first.
TEST(Rectangle, ClearPenFillsOnePixelLessInWidthAndHeight) {
  for (bool reversed : {false, true}) {
    TBitmap b(7, 6);
    TCanvas& cv = b.Canvas();
    cv.Pen.Style = psClear;
    cv.Brush.SetColor(clRed);
    if (reversed) cv.Rectangle(6, 5, 1, 1);
    else cv.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Picture(b), (std::vector<std::string>{
                              ".......",
                              ".RRRR..",
                              ".RRRR..",
                              ".RRRR..",
                              ".......",
                              "......."}))
        << reversed;
  }
  TBitmap b(5, 5);
  int changes = 0;
  b.Canvas().OnChange = [&](const TCanvasRect&) { ++changes; };
  b.Canvas().Pen.Style = psClear;
  b.Canvas().Rectangle(2, 0, 3, 5);  // one column wide: nothing left to fill
  EXPECT_EQ(Picture(b), (std::vector<std::string>{".....", ".....", ".....", ".....", "....."}));
  EXPECT_EQ(changes, 0);
}

class WidePenRectangle : public ::testing::TestWithParam<int> {};

// Clearing the ink layer draws a Rectangle over it with whatever pen width the last
// stroke left: pen and fill together must cover every pixel.
TEST_P(WidePenRectangle, OutlineAndFillCoverTheWholeRectangle) {
  TBitmap b(30, 23);
  Fill(b, clRed);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = GetParam();
  cv.Pen.Color = clSilver;
  cv.Brush.SetColor(clSilver);
  cv.Rectangle(0, 0, 30, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(b.Pixel(x, y), clSilver) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(, WidePenRectangle, ::testing::Values(0, 1, 2, 3, 5, 6, 8, 12, 14, 18, 19, 40));

TEST(Rectangle, WidePenIsCentredOnTheBorder) {
  TBitmap b(20, 20);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = 4;
  cv.Pen.Color = clBlue;
  cv.Brush.SetColor(clRed);
  cv.Rectangle(5, 5, 15, 15);
  for (int x = 0; x < 20; ++x) {
    const TColor expected = (x >= 3 && x < 7) || (x >= 13 && x < 17) ? clBlue : (x >= 7 && x < 13 ? clRed : clWhite);
    EXPECT_EQ(b.Pixel(x, 10), expected) << x;
  }
}

TEST(FrameRect, PaintsTheOnePixelBorderInTheBrush) {
  TBitmap b(6, 5);
  Fill(b, clLime);
  TCanvas& cv = b.Canvas();
  cv.Pen.Color = clBlue;
  cv.Brush.SetColor(clRed);
  cv.FrameRect({1, 0, 5, 4});
  EXPECT_EQ(Picture(b), (std::vector<std::string>{
                            "GRRRRG",
                            "GRGGRG",
                            "GRGGRG",
                            "GRRRRG",
                            "GGGGGG"}));
}

TEST(Pixels, OutsideReadsAllOnesAndWritesNothing) {
  TBitmap b(3, 3);
  TCanvas& cv = b.Canvas();
  cv.SetPixels(1, 2, clRed);
  EXPECT_EQ(cv.Pixels(1, 2), clRed);
  for (auto [x, y] : {std::pair<TCoord, TCoord>{-1, 0}, {3, 0}, {0, 3}, {INT64_MIN, INT64_MAX}}) {
    EXPECT_EQ(cv.Pixels(x, y), 0xFFFFFFFFu);
    cv.SetPixels(x, y, clRed);
  }
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"...", "...", ".R."}));
}

}  // namespace
