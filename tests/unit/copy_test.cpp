/*
 * Checks what a press of btnsave puts on the clipboard and how a refused clipboard is reported.
 * The fixture marks one pixel on the display and another on the ink, so a copy taken from the
 * wrong surface shows. Each test then clicks and examines the fake desktop's clipboard and errors.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "form_fixture.h"

class CopyTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // Markers that tell the two sources apart whatever else they hold.
    display().SetPixel(3, 4, clRed);
    ink().SetPixel(5, 6, clLime);
  }
  static void ExpectSamePixels(const TBitmap& got, const TBitmap& want) {
    // Sizes are compared first because a fatal assertion returns from this helper, so the pixel
    // loop never runs on mismatched bitmaps.
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x) ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << x << "," << y;
  }
};

TEST_F(CopyTest, ShiftAtTheClickChoosesTheInkLayerElseThePicture) {
  // The second false shows that an earlier shifted click leaves nothing behind.
  for (bool shift : {false, true, false}) {
    SCOPED_TRACE(shift);
    desktop.shift_down = shift;
    form->btnsave.UserClick();
    ASSERT_TRUE(desktop.clipboard);
    ExpectSamePixels(*desktop.clipboard, shift ? ink() : display());
  }
}

TEST_F(CopyTest, InBrowseModeThePictureIsInkOnKeyColourOnly) {
  form->bbtrans.UserClick();
  form->btnsave.UserClick();
  ASSERT_TRUE(desktop.clipboard);
  const TBitmap& copy = *desktop.clipboard;
  EXPECT_EQ(copy.Pixel(5, 6), clLime);
  // 64 * 48 = 3072 pixels, less the lime marker, leaves 3071.
  EXPECT_EQ(CountInk(copy, KeyColor), 64 * 48 - 1);
}

TEST_F(CopyTest, ClipboardHeldElsewhereReportsTheSystemReason) {
  desktop.clipboard_error = "アクセスが拒否されました。";
  try {
    // Calling the handler directly lets its exception reach this test; UserClick below ends in the
    // error box instead.
    form->btnSaveClick(&form->btnsave);
    FAIL() << "a copy that did not happen must be reported";
  } catch (const ClipboardError&) {
    FAIL() << "the raw clipboard failure must be reworded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "クリップボード アクセスが拒否されました。 を開けません");
  }
  EXPECT_FALSE(desktop.clipboard);
  // Pressed on the toolbar, the failure shows in the error box.
  form->btnsave.UserClick();
  EXPECT_EQ(desktop.errors, std::vector<std::string>{"クリップボード アクセスが拒否されました。 を開けません|Lumiscribe"});
  EXPECT_FALSE(desktop.clipboard);
}
