#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"

// A form that has not been started yet, on a small screen with a recognisable picture.
class StartupTest : public ::testing::Test {
 protected:
  FakeDesktop desktop;
  std::unique_ptr<TForm1> form;

  void SetUp() override {
    desktop.screen_width = 64;
    desktop.screen_height = 48;
    desktop.PaintScreenPattern(1);
    form = std::make_unique<TForm1>(desktop);
  }
  static bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  }
  static bool AllOf(const TBitmap& b, TColor c) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != c) return false;
    return true;
  }
};

TEST_F(StartupTest, FirstSnapshotComesAfterTheSurfacesAndBeforeEverythingElse) {
  bool checked = false;
  desktop.on_capture = [&] {
    checked = true;
    // Already done: the window covers the screen, both layers exist, the ink is cleared.
    EXPECT_EQ(form->Width(), 64);
    EXPECT_EQ(form->Height(), 48);
    ASSERT_TRUE(form->bmPen);
    EXPECT_TRUE(AllOf(*form->bmPen, KeyColor));
    // Not yet: the loupe buffer, cursors, mode, hot key; and the window is untouched.
    EXPECT_FALSE(form->bmloope);
    EXPECT_TRUE(desktop.loaded_cursors.empty());
    EXPECT_EQ(form->Nmode, nmBrowse);
    EXPECT_FALSE(desktop.hot_key_registered);
    EXPECT_TRUE(desktop.transparency_log.empty());
  };
  form->FormCreate(form.get());
  EXPECT_TRUE(checked);
  EXPECT_EQ(desktop.captures, 1);
  EXPECT_TRUE(SamePixels(*form->bmBG, desktop.screen));
}

TEST_F(StartupTest, CreationLeavesEveryFieldAtItsFirstValue) {
  form->ClrTime = 777;  // must be reset, not left to chance
  form->FormCreate(form.get());
  EXPECT_EQ(form->ClrTime, 0u);
  EXPECT_EQ(form->BorderStyle(), bsNone);
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  EXPECT_TRUE(form->DoubleBuffered());
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->Image1.Left(), 0);
  EXPECT_EQ(form->Image1.Top(), 0);
  EXPECT_EQ(form->Image1.Width(), 64);
  EXPECT_EQ(form->Image1.Height(), 48);
  EXPECT_EQ(form->bmPen->Width(), 64);
  EXPECT_EQ(form->bmPen->Height(), 48);
  EXPECT_EQ(form->Maskbm->Width(), 0);
  EXPECT_EQ(form->Mergebm->Width(), 0);
  EXPECT_EQ(form->Image2.Width(), 250);
  EXPECT_EQ(form->Image2.Height(), 200);
  EXPECT_EQ(form->bmloope->Width(), 125);
  EXPECT_EQ(form->bmloope->Height(), 100);
  EXPECT_EQ(desktop.loaded_cursors,
            (std::vector<std::pair<int, std::string>>{{crPen, "CURSOR3"}, {crEraser, "CURSOR2"}}));
  EXPECT_TRUE(desktop.hot_key_registered);
  EXPECT_EQ(desktop.hot_key_id, kHotKeyId);
  // Pen mode from the start, although the layout has the browse button down.
  EXPECT_TRUE(form->IsPenMode());
  EXPECT_TRUE(form->btnPen.Down());
  EXPECT_FALSE(form->bbtrans.Down());
  EXPECT_EQ(form->cbWidth.ItemIndex(), 1);
  EXPECT_EQ(form->cbCOlor.ItemIndex(), 0);
  EXPECT_TRUE(form->cbWidth.Enabled());
  EXPECT_TRUE(form->cbCOlor.Enabled());
  EXPECT_EQ(form->PColor, clBlue);
  EXPECT_TRUE(form->isSolid);
  EXPECT_EQ(form->Pindex, 1);
  EXPECT_EQ(form->Eindex, 3);
  // Entering pen mode at start neither snapshots nor composes nor touches the window.
  EXPECT_EQ(desktop.captures, 1);
  EXPECT_FALSE(form->Image1.HasPicture());
  EXPECT_TRUE(desktop.transparency_log.empty());
}

TEST_F(StartupTest, ShowSnapshotsWhileInvisibleThenComposes) {
  form->FormCreate(form.get());
  form->bmPen->SetPixel(7, 8, clRed);
  desktop.PaintScreenPattern(2);
  bool checked = false;
  desktop.on_capture = [&] {
    checked = true;
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 0);
    EXPECT_EQ(desktop.refreshes, 1) << "repainted invisible before the capture";
  };
  form->FormShow(form.get());
  EXPECT_TRUE(checked);
  // Opacity 0 first, then the whole-window alpha off: an ordinary opaque window.
  TWindowTransparency invisible{true, 0, false, clWhite};
  TWindowTransparency opaque{false, 0, false, clWhite};
  EXPECT_EQ(desktop.transparency_log, (std::vector<TWindowTransparency>{invisible, opaque}));
  EXPECT_TRUE(form->bmPen->Transparent);
  EXPECT_EQ(form->bmPen->TransparentColor, KeyColor);
  EXPECT_TRUE(SamePixels(*form->bmBG, desktop.screen));
  TBitmap& display = form->Image1.Picture();
  ASSERT_EQ(display.Width(), 64);
  ASSERT_EQ(display.Height(), 48);
  EXPECT_EQ(display.Pixel(7, 8), clRed);
  display.SetPixel(7, 8, desktop.screen.Pixel(7, 8));
  EXPECT_TRUE(SamePixels(display, desktop.screen));
}

TEST_F(StartupTest, FailedSnapshotLeavesTheWindowVisibleAndTheOldBackground) {
  form->FormCreate(form.get());
  TBitmap first;
  first.Assign(*form->bmBG);
  desktop.PaintScreenPattern(2);
  desktop.capture_fails = true;
  EXPECT_THROW(form->FormShow(form.get()), std::runtime_error);
  EXPECT_FALSE(form->AlphaBlend()) << "the window must not stay invisible";
  EXPECT_TRUE(form->bmPen->Transparent);
  EXPECT_EQ(form->bmPen->TransparentColor, KeyColor);
  EXPECT_TRUE(SamePixels(*form->bmBG, first));
  EXPECT_TRUE(SamePixels(form->Image1.Picture(), first)) << "the display must show the background it has";
}

// The first snapshot fails before the window exists: the failure is reported, and the
// form is still complete and usable (pen mode, hot key, loupe buffer).
TEST_F(StartupTest, FailedFirstSnapshotStillCompletesTheForm) {
  desktop.capture_fails = true;
  EXPECT_THROW(form->FormCreate(form.get()), std::runtime_error);
  EXPECT_TRUE(form->IsPenMode());
  EXPECT_TRUE(desktop.hot_key_registered);
  ASSERT_NE(form->bmloope, nullptr);
  EXPECT_TRUE(form->DoubleBuffered());
  desktop.capture_fails = false;
  form->FormShow(form.get());
  form->Image1.MouseDown(mbLeft, 0, 10, 10);
  form->Image1.MouseUp(mbLeft, 0, 10, 10);
  EXPECT_EQ(form->bmPen->Pixel(10, 10), clBlue);
}

TEST_F(StartupTest, BackgroundTakesANewScreenSizeButTheInkLayerKeepsItsOwn) {
  form->FormCreate(form.get());
  form->FormShow(form.get());
  desktop.screen_width = 80;
  desktop.screen_height = 30;
  desktop.PaintScreenPattern(4);
  form->bbtrans.UserClick();
  form->btnPen.UserClick();
  EXPECT_TRUE(SamePixels(*form->bmBG, desktop.screen));
  EXPECT_EQ(form->bmPen->Width(), 64);
  EXPECT_EQ(form->bmPen->Height(), 48);
  EXPECT_EQ(form->Width(), 64);
}

TEST(Closing, AsksAndReleasesTheHotKeyOnlyOnYes) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    FakeDesktop desktop;
    desktop.answer_yes = yes;
    TForm1 form(desktop);
    form.FormCreate(&form);
    form.FormShow(&form);
    form.bbtrans.UserClick();
    form.btnquit.UserClick();
    EXPECT_EQ(desktop.questions,
              (std::vector<std::string>{"Lumiscribeを終了します。|確認|はい(&Y)|いいえ(&N)"}));
    EXPECT_EQ(desktop.closed, yes);
    EXPECT_EQ(desktop.hot_key_registered, !yes);
    EXPECT_TRUE(form.IsBrowseMode());
  }
}
