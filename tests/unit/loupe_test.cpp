#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "form_fixture.h"

// A screen wider and taller than the grab, so that the pointer can be far from every edge.
class LoupeTest : public FormTest {
 protected:
  static constexpr int kW = 200, kH = 150;
  void SetUp() override {
    Start(kW, kH);
    desktop.ctrl_down = true;
  }
  TBitmap& loupe() { return form->Image2.Picture(); }

  // What loupe pixel (i, j) must show for a pointer at (x, y): the display pixel it
  // enlarges, or the plain fill where that lies beyond the display.
  TColor Expected(std::int64_t x, std::int64_t y, int i, int j) {
    const std::int64_t sx = x - 62 + i / 2, sy = y - 50 + j / 2;
    return display().Contains(sx, sy) ? display().Pixel(static_cast<int>(sx), static_cast<int>(sy)) : clBlack;
  }
  void ExpectLoupeShows(int x, int y) {
    ASSERT_EQ(loupe().Width(), 250);
    ASSERT_EQ(loupe().Height(), 200);
    for (int j = 1; j < 199; ++j)
      for (int i = 1; i < 249; ++i)
        ASSERT_EQ(loupe().Pixel(i, j), Expected(x, y, i, j)) << "loupe " << i << "," << j;
  }
  void ExpectBlackFrame() {
    for (int i = 0; i < 250; ++i) {
      ASSERT_EQ(loupe().Pixel(i, 0), clBlack) << i;
      ASSERT_EQ(loupe().Pixel(i, 199), clBlack) << i;
    }
    for (int j = 0; j < 200; ++j) {
      ASSERT_EQ(loupe().Pixel(0, j), clBlack) << j;
      ASSERT_EQ(loupe().Pixel(249, j), clBlack) << j;
    }
  }
};

TEST_F(LoupeTest, PixelUnderThePointerLandsUnderThePointer) {
  display().SetPixel(100, 75, clRed);
  form->ShowLoupe(100, 75);
  EXPECT_TRUE(form->Image2.Visible());
  EXPECT_EQ(form->Image2.Left(), 100 - 125);
  EXPECT_EQ(form->Image2.Top(), 75 - 100);
  for (int j : {100, 101})
    for (int i : {124, 125}) EXPECT_EQ(loupe().Pixel(i, j), clRed) << i << "," << j;
  EXPECT_NE(loupe().Pixel(123, 100), clRed);
  EXPECT_NE(loupe().Pixel(126, 100), clRed);
  EXPECT_NE(loupe().Pixel(124, 99), clRed);
  EXPECT_NE(loupe().Pixel(124, 102), clRed);
  ExpectLoupeShows(100, 75);
  ExpectBlackFrame();  // the snapshot holds no black, so this is the frame alone
}

TEST_F(LoupeTest, NearOrBeyondTheEdgesNothingOutsideThePictureIsShown) {
  const struct {
    int x, y;
  } cases[] = {{0, 0},   {kW - 1, kH - 1}, {61, 49},    {62, 50},          {kW - 62, kH - 49},
               {-5, 70}, {100, kH + 30},   {-1000, 5000}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    form->ShowLoupe(kW / 2, kH / 2);  // an earlier grab must not show through
    form->ShowLoupe(c.x, c.y);
    EXPECT_EQ(form->Image2.Left(), std::int64_t{c.x} - 125);
    EXPECT_EQ(form->Image2.Top(), std::int64_t{c.y} - 100);
    ExpectLoupeShows(c.x, c.y);
  }
}

TEST_F(LoupeTest, WithoutCtrlTheLoupeHidesAndKeepsItsPicture) {
  form->ShowLoupe(100, 75);
  std::vector<TColor> before;
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 250; ++i) before.push_back(loupe().Pixel(i, j));
  const std::int64_t left = form->Image2.Left();
  desktop.ctrl_down = false;
  display().SetPixel(100, 75, clRed);
  form->ShowLoupe(30, 20);
  EXPECT_FALSE(form->Image2.Visible());
  EXPECT_EQ(form->Image2.Left(), left);
  std::size_t k = 0;
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 250; ++i) ASSERT_EQ(loupe().Pixel(i, j), before[k++]) << i << "," << j;
}

TEST_F(LoupeTest, TakesInputAtNoTimeOutsideItsRedraw) {
  std::vector<bool> enabled_while_drawing;
  form->Image2.OnInvalidate = [&](const TCanvasRect&) { enabled_while_drawing.push_back(form->Image2.Enabled()); };
  form->ShowLoupe(100, 75);
  EXPECT_FALSE(form->Image2.Enabled());
  ASSERT_FALSE(enabled_while_drawing.empty());
  for (bool e : enabled_while_drawing) EXPECT_TRUE(e);
  // The frame is drawn with the loupe's own pen, which nothing changes.
  const TPen& pen = form->Image2.Canvas().Pen;
  EXPECT_EQ(pen.Width, 1);
  EXPECT_EQ(pen.Color, clBlack);
  EXPECT_EQ(pen.Style, psSolid);
}

TEST_F(LoupeTest, MoveWithCtrlShowsTheInkItJustDrew) {
  Press(100, 75);
  form->Image1.MouseMove(ssCtrl | ssLeft, 110, 75);
  EXPECT_TRUE(form->Image2.Visible());
  // (105, 75) lies on the new line: five pixels left of the pointer, so ten loupe columns.
  EXPECT_EQ(loupe().Pixel(115, 100), clBlue);
  ExpectLoupeShows(110, 75);
  Release(110, 75);
}
