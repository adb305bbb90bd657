/*
 * Checks the sixteen colour swatches from their images to the ink they leave. One table of
 * expected colours serves both the image test and the picking test. The remaining tests click on
 * the form and read the ink layer: a half-tone dot inks the pixels of its disc where x + y is even
 * and leaves the others as they were.
 */
#include <gtest/gtest.h>

#include "core/palette.h"
#include "form_fixture.h"

namespace {

struct SwatchCase {
  int index;
  TColor color;
  bool solid;
};
// Colours are written blue, green, red, so 0xFF0000 is blue. Index i + 8 is the half-tone of solid
// swatch i.
const SwatchCase kSwatches[] = {
    {0, 0xFF0000, true},   {1, 0xFFFF00, true},   {2, 0x00FF00, true},   {3, 0x00FFFF, true},
    {4, 0x0000FF, true},   {5, 0xFF00FF, true},   {6, 0x000000, true},   {7, 0xFFFFFF, true},
    {8, 0xFF0000, false},  {9, 0xFFFF00, false},  {10, 0x00FF00, false}, {11, 0x00FFFF, false},
    {12, 0x0000FF, false}, {13, 0xFF00FF, false}, {14, 0x000000, false}, {15, 0xFFFFFF, false},
};

}  // namespace

TEST(Swatches, HoldTheirColourAndHalfToneCheckerboard) {
  TImageList list;
  LoadSwatches(list);
  ASSERT_EQ(list.Count(), 16);
  for (const SwatchCase& c : kSwatches) {
    TBitmap b;
    ASSERT_TRUE(list.GetBitmap(c.index, b));
    ASSERT_EQ(b.Width(), 8);
    ASSERT_EQ(b.Height(), 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // For half-tone swatch 8, (0, 0) and (1, 1) are blue while (1, 0) has an odd sum and holds
        // the key colour.
        const TColor expected = (!c.solid && (x + y) % 2) ? KeyColor : c.color;
        ASSERT_EQ(b.Pixel(x, y), expected) << "swatch " << c.index << " at " << x << "," << y;
      }
  }
}

TEST(Swatches, AnInvalidIndexLeavesTheBitmapAlone) {
  TImageList list;
  LoadSwatches(list);
  // A size other than the swatches' 8 by 8, so that a bitmap replaced despite the failure would
  // show.
  TBitmap b(3, 2);
  // 16 is the first index past the end.
  EXPECT_FALSE(list.GetBitmap(16, b));
  EXPECT_FALSE(list.GetBitmap(-1, b));
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
}

TEST(ReplaceColor, TurnsOnlyKeyColourPixels) {
  TBitmap b(3, 2);
  b.SetPixel(0, 0, KeyColor);
  b.SetPixel(1, 0, 0xC0C0C1);  // one step off the key: not replaced
  b.SetPixel(2, 1, KeyColor);
  b.SetPixel(0, 1, clRed);
  ReplaceColor(b, clBlue);
  EXPECT_EQ(b.Pixel(0, 0), clBlue);
  EXPECT_EQ(b.Pixel(1, 0), 0xC0C0C1u);
  EXPECT_EQ(b.Pixel(2, 1), clBlue);
  EXPECT_EQ(b.Pixel(0, 1), clRed);
  // Never set above: a new bitmap starts white, and white must survive too.
  EXPECT_EQ(b.Pixel(2, 0), clWhite);
}

using PaletteTest = FormTest;

TEST_F(PaletteTest, PickingASwatchSetsColourAndKind) {
  for (const SwatchCase& c : kSwatches) {
    PickSwatch(c.index);
    EXPECT_EQ(form->PColor, c.color) << "swatch " << c.index;
    EXPECT_EQ(form->isSolid, c.solid) << "swatch " << c.index;
  }
}

// A half-tone dot on an empty layer: disc pixels with x + y even take the colour, the
// others stay KeyColor; nothing outside the disc changes.
TEST_F(PaletteTest, HalfToneDotInksOnlyEvenPixelsOfItsDisc) {
  PickSwatch(12);  // red half-tone
  Click(20, 20);
  int inked = 0;
  for (int y = 0; y < ink().Height(); ++y)
    for (int x = 0; x < ink().Width(); ++x) {
      const TColor p = ink().Pixel(x, y);
      if (p == KeyColor) continue;
      ASSERT_EQ(p, clRed);
      ASSERT_EQ((x + y) % 2, 0) << x << "," << y;
      // PenRadius 4 at width index 1: the dot spans 5 pixels on each side.
      ASSERT_GE(x, 15);
      ASSERT_LT(x, 25);
      ASSERT_GE(y, 15);
      ASSERT_LT(y, 25);
      ++inked;
    }
  // The 10 by 10 box holds 50 even pixels, and a disc of radius 5 covers about 39 of them, so 30
  // leaves room for its rough edge.
  EXPECT_GT(inked, 30);
  EXPECT_EQ(ink().Pixel(20, 20), clRed);
  EXPECT_EQ(ink().Pixel(21, 20), KeyColor);
  ExpectDisplayComposed();
  EXPECT_EQ(display().Pixel(21, 20), background().Pixel(21, 20));  // the background shows between dots
}

TEST_F(PaletteTest, HalfToneBlackAndWhiteEachWriteTheirPixels) {
  for (int swatch : {14, 15}) {
    form->btnclrDblClick(form.get());
    // A clear is followed by a short guard time; moving the clock past it lets the next click
    // draw.
    desktop.now += 1000;
    PickSwatch(swatch);
    Click(30, 30);
    EXPECT_EQ(ink().Pixel(30, 30), swatch == 14 ? clBlack : clWhite);
    EXPECT_EQ(ink().Pixel(31, 30), KeyColor);
  }
}

TEST_F(PaletteTest, HalfToneDotLeavesEarlierInkAtOddPixels) {
  PickSwatch(2);  // solid lime underneath
  Click(20, 20);
  PickSwatch(8);  // blue half-tone over it
  Click(20, 20);
  EXPECT_EQ(ink().Pixel(20, 20), clBlue);
  // 21 + 20 is odd, so the half-tone leaves the lime beneath it in place.
  EXPECT_EQ(ink().Pixel(21, 20), clLime);
  EXPECT_EQ(ink().Pixel(20, 21), clLime);
}

TEST_F(PaletteTest, OverlappingDotsOfOneSwatchGiveTheSamePixelsInAnyOrder) {
  PickSwatch(10);
  Click(20, 20);
  Click(24, 22);
  TBitmap first;
  // Keeps the first result for comparison, since the ink is cleared and drawn again below.
  first.Assign(ink());
  form->btnclrDblClick(form.get());
  desktop.now += 1000;
  Click(24, 22);
  Click(20, 20);
  // The checkerboard follows layer coordinates, not the dot's centre, so overlapping dots agree
  // and a repeat changes nothing.
  Click(24, 22);  // printed twice
  for (int y = 0; y < ink().Height(); ++y)
    for (int x = 0; x < ink().Width(); ++x) ASSERT_EQ(ink().Pixel(x, y), first.Pixel(x, y)) << x << "," << y;
}

TEST_F(PaletteTest, NextPressRebuildsPatternsFromTheNewPick) {
  PickSwatch(8);
  Click(10, 10);
  PickSwatch(13);
  EXPECT_EQ(form->Maskbm->Pixel(0, 0), clBlue);  // not rebuilt by the pick itself
  Click(40, 30);
  EXPECT_EQ(form->Maskbm->Pixel(0, 0), clFuchsia);
  // At odd pixels Maskbm holds white and Mergebm black, the values that change nothing in an AND
  // and in an OR.
  EXPECT_EQ(form->Maskbm->Pixel(1, 0), clWhite);
  EXPECT_EQ(form->Mergebm->Pixel(1, 0), clBlack);
  EXPECT_EQ(ink().Pixel(10, 10), clBlue);  // earlier dots keep their colour
  EXPECT_EQ(ink().Pixel(40, 30), clFuchsia);
}
