#include <gtest/gtest.h>

#include "canvas_test_helpers.h"

using namespace canvas_test;

namespace {

struct RopCase {
  TPenMode mode;
  TColor below, drawn, expected;
};

class RasterOpCases : public ::testing::TestWithParam<RopCase> {};

// Ellipse, Rectangle and LineTo combine fill and line with the pixel below through the
// pen's mode; the alpha byte stays opaque.
TEST_P(RasterOpCases, ShapesCombineWithThePixelBelow) {
  const RopCase c = GetParam();
  TBitmap b(12, 12);
  Fill(b, c.below);
  TCanvas& cv = b.Canvas();
  cv.Pen.Mode = c.mode;
  cv.Pen.Color = c.drawn;
  cv.Brush.SetColor(c.drawn);
  cv.Rectangle(0, 0, 3, 3);  // outline and fill
  cv.Ellipse(4, 0, 8, 4);
  cv.Pen.Width = 4;
  cv.MoveTo(2, 9);
  cv.LineTo(9, 9);
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 2}, {5, 1}, {6, 2}, {5, 9}, {9, 10}})
    EXPECT_EQ(b.Pixel(x, y), c.expected) << "at " << x << "," << y;
  EXPECT_EQ(b.Pixel(11, 11), c.below);
  EXPECT_TRUE(AllOpaque(b));
}

INSTANTIATE_TEST_SUITE_P(, RasterOpCases,
                         ::testing::Values(RopCase{pmCopy, 0x123456, 0x0F0F0F, 0x0F0F0F},
                                           RopCase{pmMask, 0x123456, 0x0F0FF0, 0x020450},
                                           RopCase{pmMerge, 0x123456, 0x0F0FF0, 0x1F3FF6},
                                           RopCase{pmMask, clYellow, clWhite, clYellow},
                                           RopCase{pmMerge, clYellow, clBlack, clYellow}));

TEST(RasterOps, FillRectFrameRectAndSetPixelsIgnoreThePenMode) {
  TBitmap b(6, 6);
  Fill(b, 0x123456);
  TCanvas& cv = b.Canvas();
  cv.Pen.Mode = pmMask;
  cv.Brush.SetColor(0x0F0FF0);
  cv.FillRect({0, 0, 2, 2});
  cv.FrameRect({3, 3, 6, 6});
  cv.SetPixels(5, 0, 0x0F0FF0);
  EXPECT_EQ(b.Pixel(1, 1), 0x0F0FF0u);
  EXPECT_EQ(b.Pixel(3, 5), 0x0F0FF0u);
  EXPECT_EQ(b.Pixel(5, 0), 0x0F0FF0u);
  EXPECT_EQ(b.Pixel(4, 4), 0x123456u);  // inside the frame
}

// A 3 x 2 pattern: its pixel (px, py) holds a colour of its own.
void MakePattern(TBitmap& p) {
  Paint(p, {"RGB", "YFA"});
}

struct PatternSize {
  int w, h;
};
class PatternTiling : public ::testing::TestWithParam<PatternSize> {};

// Spans of every length and start, for pattern widths with and without a fast path.
TEST_P(PatternTiling, PixelTakesThePatternPixelOfItsSurfacePosition) {
  const PatternSize s = GetParam();
  TBitmap pattern(s.w, s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) pattern.SetPixel(x, y, 0x010203u * static_cast<TColor>(1 + x + 7 * y));
  TBitmap b(45, 12);
  TCanvas& cv = b.Canvas();
  cv.Brush.SetBitmap(&pattern);
  cv.FillRect({1, 2, 44, 11});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 45; ++x) {
      const bool inside = x >= 1 && x < 44 && y >= 2 && y < 11;
      ASSERT_EQ(b.Pixel(x, y), inside ? pattern.Pixel(x % s.w, y % s.h) : clWhite) << x << "," << y;
    }
  // An odd-sized ellipse gives spans of many starts and lengths; mask with white is a no-op
  // on white, so merging onto black must show the pattern itself.
  TBitmap c(45, 30);
  Fill(c, clBlack);
  c.Canvas().Brush.SetBitmap(&pattern);
  c.Canvas().Pen.Style = psClear;
  c.Canvas().Pen.Mode = pmMerge;
  c.Canvas().Ellipse(2, 1, 43, 28);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 45; ++x)
      if (c.Pixel(x, y) != clBlack) {
        ASSERT_EQ(c.Pixel(x, y), pattern.Pixel(x % s.w, y % s.h)) << x << "," << y;
      }
  EXPECT_EQ(c.Pixel(22, 14), pattern.Pixel(22 % s.w, 14 % s.h));
}

INSTANTIATE_TEST_SUITE_P(, PatternTiling,
                         ::testing::Values(PatternSize{8, 8}, PatternSize{3, 2}, PatternSize{4, 4}, PatternSize{1, 1},
                                           PatternSize{16, 3}, PatternSize{13, 9}));

// The same pixel gets the same pattern pixel on two surfaces, whatever shape, position
// and order of drawing brought it there.
TEST(PatternBrush, OriginIsTheSurfaceOriginOnEverySurface) {
  TBitmap pattern;
  MakePattern(pattern);
  TBitmap a(16, 16), b(20, 12);
  a.Canvas().Brush.SetBitmap(&pattern);
  b.Canvas().Brush.SetBitmap(&pattern);
  a.Canvas().Pen.Style = psClear;
  b.Canvas().Pen.Style = psClear;
  a.Canvas().Ellipse(3, 1, 13, 11);
  a.Canvas().FillRect({0, 0, 4, 4});
  b.Canvas().FillRect({5, 5, 9, 9});
  b.Canvas().Rectangle(0, 0, 7, 3);
  b.Canvas().Ellipse(6, 2, 16, 12);
  int painted = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      if (a.Pixel(x, y) != clWhite && b.Pixel(x, y) != clWhite) {
        EXPECT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
        ++painted;
      }
      if (a.Pixel(x, y) != clWhite) {
        EXPECT_EQ(a.Pixel(x, y), pattern.Pixel(x % 3, y % 2));
      }
    }
  EXPECT_GT(painted, 20);  // the two drawings do overlap
}

TEST(PatternBrush, IsACopyOfTheBitmap) {
  TBitmap pattern;
  MakePattern(pattern);
  TBitmap b(3, 2);
  b.Canvas().Brush.SetBitmap(&pattern);
  pattern.SetPixel(0, 0, clBlack);
  b.Canvas().FillRect({0, 0, 3, 2});
  EXPECT_EQ(b.Pixel(0, 0), clRed);
}

// The stamp alternates two patterns; each must fill with its bitmap's pixels as they are
// when set, also after the bitmap changed in between.
TEST(PatternBrush, AlternatingPatternsTakeEachBitmapsCurrentPixels) {
  TBitmap a, b, target(2, 1);
  Paint(a, {"RG"});
  Paint(b, {"BY"});
  TBrush& brush = target.Canvas().Brush;
  brush.SetBitmap(&a);
  brush.SetBitmap(&b);
  brush.SetBitmap(&a);
  target.Canvas().FillRect({0, 0, 2, 1});
  EXPECT_EQ(Picture(target), (std::vector<std::string>{"RG"}));
  a.SetPixel(1, 0, clBlack);
  brush.SetBitmap(&b);
  brush.SetBitmap(&a);
  target.Canvas().FillRect({0, 0, 2, 1});
  EXPECT_EQ(Picture(target), (std::vector<std::string>{"R#"}));
  brush.SetBitmap(nullptr);
  brush.SetBitmap(&b);
  target.Canvas().FillRect({0, 0, 2, 1});
  EXPECT_EQ(Picture(target), (std::vector<std::string>{"BY"}));
}

enum class Step { SetPattern, RemovePattern, SameColor, OtherColor, SameStyle, OtherStyle };
struct BrushCase {
  Step step;
  bool keeps_pattern;
  TColor color;
  TBrushStyle style;
};

class BrushResetCases : public ::testing::TestWithParam<BrushCase> {};

TEST_P(BrushResetCases, PatternColourAndStyleFollowTheRules) {
  const BrushCase c = GetParam();
  TBitmap pattern;
  MakePattern(pattern);
  TBrush brush;
  brush.SetColor(clRed);
  brush.SetBitmap(&pattern);  // colour white, style solid, with the pattern
  switch (c.step) {
    case Step::SetPattern: brush.SetBitmap(&pattern); break;
    case Step::RemovePattern: brush.SetBitmap(nullptr); break;
    case Step::SameColor: brush.SetColor(clWhite); break;
    case Step::OtherColor: brush.SetColor(clBlue); break;
    case Step::SameStyle: brush.SetStyle(bsSolid); break;
    case Step::OtherStyle: brush.SetStyle(bsClear); break;
  }
  EXPECT_EQ(brush.HasPattern(), c.keeps_pattern);
  EXPECT_EQ(brush.Color(), c.color);
  EXPECT_EQ(brush.Style(), c.style);
}

INSTANTIATE_TEST_SUITE_P(, BrushResetCases,
                         ::testing::Values(BrushCase{Step::SetPattern, true, clWhite, bsSolid},
                                           BrushCase{Step::RemovePattern, false, clWhite, bsSolid},
                                           BrushCase{Step::SameColor, true, clWhite, bsSolid},
                                           BrushCase{Step::OtherColor, false, clBlue, bsSolid},
                                           BrushCase{Step::SameStyle, true, clWhite, bsSolid},
                                           BrushCase{Step::OtherStyle, false, clWhite, bsClear}));

TEST(BrushReset, RemovingThePatternResetsColourAndStyle) {
  TBrush brush;
  brush.SetColor(clRed);
  brush.SetStyle(bsClear);
  brush.SetBitmap(nullptr);
  EXPECT_EQ(brush.Color(), clWhite);
  EXPECT_EQ(brush.Style(), bsSolid);
}

TEST(ClearBrush, FillsNothingAndLeavesShapesHollow) {
  TBitmap b(8, 8);
  TCanvas& cv = b.Canvas();
  cv.Brush.SetColor(clRed);
  cv.Brush.SetStyle(bsClear);
  cv.FillRect({0, 0, 8, 8});
  cv.Rectangle(0, 0, 8, 8);
  EXPECT_EQ(b.Pixel(0, 0), clBlack);
  EXPECT_EQ(b.Pixel(3, 3), clWhite);
  EXPECT_EQ(b.Pixel(4, 4), clWhite);
}

// The half-tone stamp: a mask pass and a merge pass over the same disc put the colour on
// the even pixels and leave the odd ones as they were.
TEST(PatternBrush, MaskThenMergeStampsTheCheckerboard) {
  TBitmap mask, merge;
  mask.SetSize(2, 2);
  merge.SetSize(2, 2);
  Paint(mask, {"R.", ".R"});
  Paint(merge, {"R#", "#R"});
  TBitmap b(10, 10);
  Fill(b, clSilver);
  b.SetPixel(5, 4, clBlue);  // earlier ink on an odd pixel
  TCanvas& cv = b.Canvas();
  cv.Pen.Style = psClear;
  for (int pass = 0; pass < 2; ++pass) {  // twice: a dot printed twice is the same dot
    cv.Pen.Mode = pmMask;
    cv.Brush.SetBitmap(&mask);
    cv.Ellipse(0, 0, 10, 10);
    cv.Pen.Mode = pmMerge;
    cv.Brush.SetBitmap(&merge);
    cv.Ellipse(0, 0, 10, 10);
  }
  // The disc is wherever the same ellipse fills with a plain brush.
  TBitmap disc(10, 10);
  Fill(disc, clWhite);
  disc.Canvas().Pen.Style = psClear;
  disc.Canvas().Brush.SetColor(clRed);
  disc.Canvas().Ellipse(0, 0, 10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool even_in_disc = disc.Pixel(x, y) == clRed && (x + y) % 2 == 0;
      const TColor want = x == 5 && y == 4 ? clBlue : even_in_disc ? clRed : clSilver;
      EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
    }
}

}  // namespace
