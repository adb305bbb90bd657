/*
 * Checks how bitmaps are copied, layered, stretched and resized, on pictures small enough to read.
 * Paint fills a bitmap from rows of letters, one letter per pixel, a canvas call changes it, and
 * Picture turns the result back into rows to compare. S is silver, which serves as the key colour
 * in most of the transparent cases, '.' is the white of a new bitmap and '#' is black. Many of the
 * calls reach past an edge or read the bitmap they write, where clipping and copy order matter.
 */
#include <gtest/gtest.h>

#include "canvas_test_helpers.h"

using namespace canvas_test;

namespace {

TEST(Draw, TransparentBitmapLeavesItsKeyPixelsOut) {
  TBitmap dst, src;
  Paint(dst, {"GGGG", "GGGG", "GGGG"});
  Paint(src, {"RS", "SB"});
  src.Transparent = true;
  src.TransparentColor = clSilver;
  // R lands on (1,1) and B on (2,2); the two S pixels leave the G below them.
  dst.Canvas().Draw(1, 1, src);
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{"GGGG", "GRGG", "GGBG"}));
  src.Transparent = false;
  // Only source pixel (1,1), a B, falls inside, at (0,0).
  dst.Canvas().Draw(-1, -1, src);  // partly outside: the visible quarter
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{"BGGG", "GRGG", "GGBG"}));
}

// The sizes of the two layers, whether each leaves its key out, and the point where both are
// drawn.
struct LayerCase {
  int below_w, below_h, above_w, above_h;
  bool below_transparent, above_transparent;
  int x, y;
};
class DrawLayersCases : public ::testing::TestWithParam<LayerCase> {};

// One call that composes two layers gives exactly what drawing them one after the other gives.
TEST_P(DrawLayersCases, EqualsDrawingBelowThenAbove) {
  const LayerCase c = GetParam();
  TBitmap below(c.below_w, c.below_h), above(c.above_w, c.above_h), one(9, 7), two(9, 7);
  const TColor colours[] = {clRed, clSilver, clBlue, clWhite, clSilver, clLime, clBlack};
  unsigned k = 0;
  // Steps of 3 through 7 colours reach each entry before repeating (3, 6, 2, 5, 1, 4, 0), so both
  // key colours are spread over the layers.
  for (TBitmap* b : {&below, &above, &one})
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) b->SetPixel(x, y, colours[(k += 3) % 7]);
  // Both targets must start equal, or the comparison at the end would say nothing about the
  // drawing.
  two.Assign(one);
  // The layers get different keys, so using one layer's key for the other would show.
  below.Transparent = c.below_transparent;
  below.TransparentColor = clWhite;
  above.Transparent = c.above_transparent;
  above.TransparentColor = clSilver;
  one.Canvas().DrawLayers(c.x, c.y, below, above);
  two.Canvas().Draw(c.x, c.y, below);
  two.Canvas().Draw(c.x, c.y, above);
  EXPECT_TRUE(SamePixels(one, two));
}

// The cases cover an opaque and a keyed upper layer at the origin, clipping at the left and
// bottom, layers hanging over the lower right corner, two keyed layers, and layers of unequal size
// where one reaches beyond the other.
INSTANTIATE_TEST_SUITE_P(, DrawLayersCases,
                         ::testing::Values(LayerCase{9, 7, 9, 7, false, true, 0, 0},
                                           LayerCase{9, 7, 9, 7, false, false, 0, 0},
                                           LayerCase{9, 7, 9, 7, false, true, -3, 2},
                                           LayerCase{5, 4, 5, 4, false, true, 6, 5},
                                           LayerCase{9, 7, 9, 7, true, true, 1, 0},
                                           LayerCase{4, 7, 9, 3, false, true, 1, 1}));

TEST(DrawLayers, ShowsTheBackgroundWhereTheInkLayerHoldsTheKey) {
  TBitmap bg, ink, display(3, 2);
  Paint(bg, {"SGB", "GGG"});
  Paint(ink, {"SSR", "SAS"});
  ink.Transparent = true;
  ink.TransparentColor = clSilver;
  display.Canvas().DrawLayers(0, 0, bg, ink);
  EXPECT_EQ(Picture(display), (std::vector<std::string>{"SGR", "GAG"}));  // a silver background stays
}

TEST(StretchDraw, DoublingMakesEachPixelATwoByTwoBlock) {
  TBitmap src, dst(8, 5);
  Paint(src, {"RGB", "YFA"});
  // The target is 6 x 4, exactly twice the 3 x 2 source.
  dst.Canvas().StretchDraw({1, 0, 7, 4}, src);
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{
                              ".RRGGBB.",
                              ".RRGGBB.",
                              ".YYFFAA.",
                              ".YYFFAA.",
                              "........"}));
  // Column 0 lies 3 pixels into the target, so it shows source column 3 / 2 = 1, the second half
  // of G's block; columns 1 and 2 show B. Row 0 is likewise the second half of the first source
  // row.
  dst.Canvas().StretchDraw({-3, -1, 3, 3}, src);  // clipped, starting mid-block
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{
                              "GBBGGBB.",
                              "FAAGGBB.",
                              "FAAFFAA.",
                              ".YYFFAA.",
                              "........"}));
}

TEST(StretchDraw, TransparentSourceLeavesItsKeyBlocksOut) {
  TBitmap src, dst;
  Paint(src, {"RS", "SB"});
  src.Transparent = true;
  src.TransparentColor = clSilver;
  Paint(dst, {"GGGGG", "GGGGG", "GGGGG", "GGGGG"});
  dst.Canvas().StretchDraw({1, 0, 5, 4}, src);  // doubled
  // The single column has its centre over source column 1, which holds S and then B: (0,0) keeps
  // its G and (0,1) turns B.
  dst.Canvas().StretchDraw({0, 0, 1, 2}, src);  // halved across: the right column, key left out
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{"GRRGG", "BRRGG", "GGGBB", "GGGBB"}));
}

TEST(DrawLayers, ComposingOntoOneOfTheLayersItselfReadsItsOldPixels) {
  TBitmap display, ink;
  Paint(display, {"GGB", "GBG"});
  Paint(ink, {"SRS", "SSA"});
  ink.Transparent = true;
  ink.TransparentColor = clSilver;
  // Pixel (2,1) must get the old B of (1,1). A plain copy from left to right would have put G
  // there first and carried it on.
  display.Canvas().DrawLayers(1, 0, display, ink);  // shifted: below is read while written
  EXPECT_EQ(Picture(display), (std::vector<std::string>{"GGR", "GGB"}));
}

TEST(StretchDraw, NearestNeighbourForOtherFactors) {
  TBitmap src, dst(6, 2);
  Paint(src, {"RGB#"});
  // The centres fall at 0.33, 1, 1.67, 2.33, 3 and 3.67 in the source, giving columns 0, 1, 1, 2,
  // 3, 3. For two pixels they fall at 1 and 3, so G and # remain.
  dst.Canvas().StretchDraw({0, 0, 6, 1}, src);  // 4 -> 6: the source pixel under each centre
  dst.Canvas().StretchDraw({0, 1, 2, 2}, src);  // 4 -> 2
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{"RGGB##", "G#...."}));
}

TEST(BitBlt, TouchesOnlyPixelsWhoseSourceAndDestinationExist) {
  TBitmap src, dst;
  Paint(src, {"RG", "BY"});
  Paint(dst, {"....", "....", "...."});
  dst.Canvas().BitBlt(1, 0, 4, 4, src, -1, 0);  // source columns -1..2: only 0 and 1 exist
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{"..RG", "..BY", "...."}));
  // Target columns -1, 0 and 1 ask for source columns 0, 1 and 2; only column 0 has both a target
  // and a source, the Y.
  dst.Canvas().BitBlt(-1, 2, 3, 1, src, 0, 1);
  EXPECT_EQ(Picture(dst), (std::vector<std::string>{"..RG", "..BY", "Y..."}));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  TBitmap b;
  Paint(b, {"RGB.", "YFA.", "...."});
  // The last row must receive the old YFA. Copying from the top down without care would read row 1
  // after its change and give YRG.
  b.Canvas().BitBlt(1, 1, 3, 2, b, 0, 0);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"RGB.", "YRGB", ".YFA"}));
}

TEST(Bitmap, ResizingKeepsPixelsInPlaceAndNewOnesAreWhite) {
  TBitmap b;
  Paint(b, {"RG", "BY"});
  b.SetWidth(3);
  b.SetHeight(3);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"RG.", "BY.", "..."}));
  // Narrowing drops column 1 for good: widening again brings white, not the old G and Y.
  b.SetSize(1, 2);
  b.SetSize(2, 2);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"R.", "B."}));
}

TEST(Bitmap, AssignedCopyIsIndependent) {
  TBitmap a, b;
  Paint(a, {"RG"});
  a.Transparent = true;
  a.TransparentColor = clRed;
  b.Assign(a);
  // Each bitmap is changed at a different pixel after the copy; if they shared their pixels, both
  // would read B#.
  a.Canvas().SetPixels(0, 0, clBlue);
  b.Canvas().SetPixels(1, 0, clBlack);
  EXPECT_EQ(Picture(a), (std::vector<std::string>{"BG"}));
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"R#"}));
  EXPECT_TRUE(b.Transparent);
  EXPECT_EQ(b.TransparentColor, clRed);
}

}  // namespace
