/*
 * Tests how the form starts, shows itself, closes and follows a change of screen size, all against
 * a FakeDesktop that records what the form asks of it. The start-up tests hold a form that is
 * built but not started and run its creation and show steps themselves, in that order. The screen
 * change tests begin with a started form, alter the fake screen and then notify the form. Where
 * the order of steps matters, a hook on the capture or on the error box looks at the form in the
 * middle of the step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"
#include "form_fixture.h"

namespace {

// Sizes are compared first, so the loop never asks b for a pixel outside it; two empty bitmaps
// count as equal.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Also true for an empty bitmap, so it says nothing about whether the surface has the right size.
bool AllOf(const TBitmap& b, TColor c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != c) return false;
  return true;
}

}  // namespace

// A form that has not been started yet, on a small screen with a recognisable picture.
class StartupTest : public ::testing::Test {
 protected:
  // Declared before the form, which is built on it: members are destroyed in reverse order, so the
  // form goes first.
  FakeDesktop desktop;
  std::unique_ptr<TForm1> form;

  // The form is made last, once the fake screen has its size and picture; FormCreate is left to
  // each test.
  void SetUp() override {
    desktop.screen_width = 64;
    desktop.screen_height = 48;
    desktop.PaintScreenPattern(1);
    form = std::make_unique<TForm1>(desktop);
  }
};

TEST_F(StartupTest, FirstSnapshotComesAfterTheSurfacesAndBeforeEverythingElse) {
  // Shows that the hook ran at all; if no capture were made, the expectations inside it would be
  // skipped without a failure.
  bool checked = false;
  desktop.on_capture = [&] {
    checked = true;
    // Already done: the window covers the screen, both layers exist, the ink is cleared.
    EXPECT_EQ(form->Width(), 64);
    EXPECT_EQ(form->Height(), 48);
    // A failed ASSERT here leaves only the lambda, not the test, but it does keep the next line
    // from using a null layer.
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
  // The loupe buffer is half of Image2's 250 x 200 in each direction.
  EXPECT_EQ(form->bmloope->Width(), 125);
  EXPECT_EQ(form->bmloope->Height(), 100);
  // The order of loading is compared too, not just the set of cursors.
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
  // These are indexes into the size lists, not radii: pen index 1 means a radius of 4, eraser
  // index 3 one of 18.
  EXPECT_EQ(form->Pindex, 1);
  EXPECT_EQ(form->Eindex, 3);
  // Entering pen mode at start neither snapshots nor composes nor touches the window.
  EXPECT_EQ(desktop.captures, 1);
  EXPECT_FALSE(form->Image1.HasPicture());
  EXPECT_TRUE(desktop.transparency_log.empty());
}

TEST_F(StartupTest, ShowSnapshotsWhileInvisibleThenComposes) {
  form->FormCreate(form.get());
  // One ink pixel as a marker, to show that the display is composed of the background and the ink.
  form->bmPen->SetPixel(7, 8, clRed);
  // A second pattern tells the snapshot taken at the show from the one taken at creation.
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
  // Only AlphaBlend goes back to false; the alpha value stays 0, which has no effect while
  // blending is off.
  TWindowTransparency opaque{false, 0, false, clWhite};
  EXPECT_EQ(desktop.transparency_log, (std::vector<TWindowTransparency>{invisible, opaque}));
  EXPECT_TRUE(form->bmPen->Transparent);
  EXPECT_EQ(form->bmPen->TransparentColor, KeyColor);
  EXPECT_TRUE(SamePixels(*form->bmBG, desktop.screen));
  TBitmap& display = form->Image1.Picture();
  ASSERT_EQ(display.Width(), 64);
  ASSERT_EQ(display.Height(), 48);
  EXPECT_EQ(display.Pixel(7, 8), clRed);
  // Puts the desktop's colour over the marker in the display itself, so that the whole picture can
  // then be compared with the screen in one call.
  display.SetPixel(7, 8, desktop.screen.Pixel(7, 8));
  EXPECT_TRUE(SamePixels(display, desktop.screen));
}

TEST_F(StartupTest, FailedSnapshotLeavesTheWindowVisibleAndTheOldBackground) {
  form->FormCreate(form.get());
  TBitmap first;
  // A copy, since a snapshot that wrongly replaced the background would otherwise change both
  // sides of the comparison.
  first.Assign(*form->bmBG);
  desktop.PaintScreenPattern(2);
  desktop.capture_fails = true;
  // Goes through DoShow rather than FormShow, so that the failure arrives in the error box as it
  // does for the user.
  form->DoShow();
  EXPECT_EQ(desktop.errors, std::vector<std::string>{"the screen cannot be read|Lumiscribe"});
  EXPECT_FALSE(form->AlphaBlend()) << "the window must not stay invisible";
  EXPECT_TRUE(form->bmPen->Transparent);
  EXPECT_EQ(form->bmPen->TransparentColor, KeyColor);
  EXPECT_TRUE(SamePixels(*form->bmBG, first));
  // No ink has been drawn, so the composed display must equal the old background exactly.
  EXPECT_TRUE(SamePixels(form->Image1.Picture(), first)) << "the display must show the background it has";
}

// The first snapshot fails before the window exists: the failure is reported once the form
// is complete, and the form is usable (pen mode, hot key, loupe buffer).
TEST_F(StartupTest, FailedFirstSnapshotStillCompletesTheForm) {
  desktop.capture_fails = true;
  bool complete_when_shown = false;
  // Double buffering is switched on in the last step of creation, so it serves as the sign that
  // the form is complete.
  desktop.on_error = [&] { complete_when_shown = form->DoubleBuffered(); };
  form->DoCreate();
  EXPECT_EQ(desktop.errors, std::vector<std::string>{"the screen cannot be read|Lumiscribe"});
  EXPECT_TRUE(complete_when_shown) << "the failure is reported after the last step of start-up";
  EXPECT_TRUE(form->IsPenMode());
  EXPECT_TRUE(desktop.hot_key_registered);
  ASSERT_NE(form->bmloope, nullptr);
  EXPECT_TRUE(form->DoubleBuffered());
  desktop.capture_fails = false;
  // The screen can be read again, so this show must not add a second error.
  form->DoShow();
  EXPECT_EQ(desktop.errors.size(), 1u);
  // A click that leaves a blue dot proves that the form can really be used after the failed start.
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
  // Browse mode and back to the pen takes a new snapshot. FormScreenChanged is not called here, so
  // only the background takes the size 80 x 30; the window and the ink layer keep 64 x 48.
  form->bbtrans.UserClick();
  form->btnPen.UserClick();
  EXPECT_TRUE(SamePixels(*form->bmBG, desktop.screen));
  EXPECT_EQ(form->bmPen->Width(), 64);
  EXPECT_EQ(form->bmPen->Height(), 48);
  EXPECT_EQ(form->Width(), 64);
}

TEST(Closing, AsksAndReleasesTheHotKeyOnlyOnYes) {
  // Each answer gets a desktop and a form of its own, since a yes closes the form and gives up the
  // hot key.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    FakeDesktop desktop;
    desktop.answer_yes = yes;
    TForm1 form(desktop);
    form.FormCreate(&form);
    form.FormShow(&form);
    // Browse mode is not the mode the form starts in, so the last check shows that asking the
    // question leaves the mode alone.
    form.bbtrans.UserClick();
    form.btnquit.UserClick();
    EXPECT_EQ(desktop.questions,
              (std::vector<std::string>{"Lumiscribeを終了します。|確認|はい(&Y)|いいえ(&N)"}));
    EXPECT_EQ(desktop.closed, yes);
    EXPECT_EQ(desktop.hot_key_registered, !yes);
    EXPECT_TRUE(form.IsBrowseMode());
  }
}

// The primary screen changes size while the program runs: the window covers it again and
// the ink stays where it was drawn.
class ScreenChangeTest : public FormTest {
 protected:
  // Replaces the base SetUp without calling it: Start makes the form on a 400 x 300 screen.
  void SetUp() override { Start(400, 300); }

  // Ink at both ends of the screen, the toolbar in the bottom-right corner.
  void DrawInkAndPlaceToolbar() {
    Press(20, 20);
    Move(60, 20);
    Release(60, 20);
    // A dot close to the far corner, which a smaller screen cuts off and a larger one must keep.
    Click(390, 290);
    // The toolbar is 265 x 31, so its corner goes to (135, 269) and it just touches the right and
    // bottom edges.
    form->Panel1.SetLeft(400 - 265);
    form->Panel1.SetTop(300 - 31);
  }
  // The fake screen must have its new size and picture before the form is notified, because the
  // handler reads them.
  void ChangeScreen(int width, int height, std::uint32_t pattern) {
    desktop.screen_width = width;
    desktop.screen_height = height;
    desktop.PaintScreenPattern(pattern);
    form->FormScreenChanged(form.get());
  }
};

TEST_F(ScreenChangeTest, SurfacesFollowTheScreenWithTheInkInPlaceInEveryMode) {
  enum Mode { kPen, kEraser, kBrowse };
  const struct {
    Mode mode;
    int width, height;
  } cases[] = {
      {kPen, 500, 360},    {kEraser, 500, 360}, {kBrowse, 500, 360},  // grows
      {kPen, 320, 200},    {kEraser, 320, 200}, {kBrowse, 320, 200},  // shrinks
      {kPen, 300, 400},    {kBrowse, 300, 400},                       // narrower, taller
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.width << "x" << c.height);
    // Starts over for each case, so that sizes, ink and mode do not carry over from the one
    // before.
    Start(400, 300);
    DrawInkAndPlaceToolbar();
    if (c.mode == kEraser) form->btnclr.UserClick();
    if (c.mode == kBrowse) form->bbtrans.UserClick();
    TBitmap before;
    before.Assign(ink());
    // Counted after the mode was chosen, so that a snapshot made by the switch is not taken for
    // one made by the screen change.
    const int captures = desktop.captures;
    ChangeScreen(c.width, c.height, 5);

    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Top(), 0);
    EXPECT_EQ(form->Width(), c.width);
    EXPECT_EQ(form->Height(), c.height);
    EXPECT_EQ(form->Image1.Width(), c.width);
    EXPECT_EQ(form->Image1.Height(), c.height);
    ASSERT_EQ(ink().Width(), c.width);
    ASSERT_EQ(ink().Height(), c.height);
    ASSERT_EQ(display().Width(), c.width);
    ASSERT_EQ(display().Height(), c.height);
    // Ink keeps its coordinates and is neither scaled nor moved. Growing to 500 x 360, (450, 100)
    // lies outside the old layer and must be KeyColor; shrinking to 320 x 200 drops what lies
    // beyond.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(ink().Pixel(x, y), before.Contains(x, y) ? before.Pixel(x, y) : KeyColor) << x << "," << y;
    if (c.mode == kBrowse) {
      EXPECT_EQ(desktop.captures, captures) << "the live desktop shows through: no snapshot";
      EXPECT_TRUE(AllOf(background(), KeyColor));
      EXPECT_TRUE(form->TransparentColor());
    } else {
      EXPECT_EQ(desktop.captures, captures + 1) << "a fresh snapshot of the new screen";
      EXPECT_TRUE(SamePixels(background(), desktop.screen));
      EXPECT_FALSE(form->AlphaBlend()) << "the window must not stay invisible";
    }
    ExpectDisplayComposed();
    EXPECT_GE(form->Panel1.Left(), 0);
    EXPECT_GE(form->Panel1.Top(), 0);
    // At a width of 320 the old place would end at 135 + 265 = 400, so the toolbar's left edge may
    // be at most 55.
    EXPECT_LE(form->Panel1.Left() + 265, c.width) << "the toolbar is pulled back inside";
    EXPECT_LE(form->Panel1.Top() + 31, c.height);
    // True only for 500 x 360; at 300 x 400 the toolbar still sticks out on the right and has to
    // move.
    if (c.width >= 400 && c.height >= 300) {
      EXPECT_EQ(form->Panel1.Left(), 400 - 265) << "a toolbar inside stays where it was";
      EXPECT_EQ(form->Panel1.Top(), 300 - 31);
    }
  }
}

TEST_F(ScreenChangeTest, NewAreaTakesInkAndTheCopyIsOfTheNewSize) {
  DrawInkAndPlaceToolbar();
  ChangeScreen(500, 360, 5);
  // This stroke lies wholly outside the old 400 x 300 area, so it appears only if both layers and
  // the mouse area have grown.
  Press(480, 340);
  Move(495, 355);
  Release(495, 355);
  EXPECT_EQ(ink().Pixel(480, 340), clBlue);
  EXPECT_EQ(display().Pixel(490, 350), clBlue);
  // With Shift held the copy is of the ink layer alone, as the comparison below shows.
  desktop.shift_down = true;
  form->btnsave.UserClick();
  ASSERT_TRUE(desktop.clipboard);
  EXPECT_TRUE(SamePixels(*desktop.clipboard, ink()));
}

// The surfaces are resized, not made anew: their canvases keep the pen of a stroke in
// progress, which goes on after the change as it would have without it.
TEST_F(ScreenChangeTest, StrokeHeldAcrossTheChangeGoesOnWithItsPen) {
  for (int swatch : {0, 9}) {  // solid blue, half-tone aqua
    SCOPED_TRACE(swatch);
    // A second form on its own desktop gets the same stroke without a screen change and so
    // supplies the expected pixels.
    FakeDesktop plain_desktop;
    auto plain = StartForm(plain_desktop, 400, 300);
    Start(400, 300);
    for (TForm1* f : {plain.get(), form.get()}) {
      f->cbCOlor.UserSelect(swatch);
      f->cbWidth.UserSelect(3);
      f->Image1.MouseDown(mbLeft, 0, 30, 30);
      f->Image1.MouseMove(ssLeft, 80, 40);
    }
    // Comes between two moves while the button is held, and only for the form under test.
    ChangeScreen(500, 360, 5);
    for (TForm1* f : {plain.get(), form.get()}) {
      f->Image1.MouseMove(ssLeft, 150, 90);
      f->Image1.MouseUp(mbLeft, 0, 150, 90);
    }
    int inked = 0;
    // Only the old 400 x 300 area is compared, as the plain form has no pixels beyond it.
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        ASSERT_EQ(ink().Pixel(x, y), plain->bmPen->Pixel(x, y)) << x << "," << y;
        inked += ink().Pixel(x, y) != KeyColor;
      }
    // Two empty layers would match as well, so there must be a real amount of ink.
    EXPECT_GT(inked, 100);
  }
}

TEST_F(ScreenChangeTest, FailedSnapshotStillCoversTheScreenWithTheInkOverTheOldPicture) {
  DrawInkAndPlaceToolbar();
  TBitmap old_background;
  old_background.Assign(background());
  desktop.capture_fails = true;
  desktop.screen_width = 500;
  desktop.screen_height = 360;
  bool covers_when_shown = false;
  // Looks at the form at the moment the error is shown: window and display must have the new width
  // by then.
  desktop.on_error = [&] { covers_when_shown = form->Width() == 500 && form->Image1.Picture().Width() == 500; };
  form->DoScreenChange();
  EXPECT_EQ(desktop.errors, std::vector<std::string>{"the screen cannot be read|Lumiscribe"});
  EXPECT_TRUE(covers_when_shown) << "the failure is reported once the window covers the new screen";
  EXPECT_FALSE(form->AlphaBlend()) << "the window must not stay invisible";
  EXPECT_EQ(form->Width(), 500);
  ASSERT_EQ(background().Width(), 500);
  ASSERT_EQ(background().Height(), 360);
  // Without a snapshot the old background stays in place and the area gained is white: (450, 100)
  // must be clWhite.
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 500; ++x)
      ASSERT_EQ(background().Pixel(x, y), old_background.Contains(x, y) ? old_background.Pixel(x, y) : clWhite);
  ExpectDisplayComposed();
  EXPECT_EQ(display().Pixel(40, 20), clBlue);
}

// A screen of size 0 x 0 has to be ignored: resizing the layers to it would lose the ink for good.
TEST_F(ScreenChangeTest, NoScreenForAMomentKeepsEverything) {
  DrawInkAndPlaceToolbar();
  const int captures = desktop.captures;
  ChangeScreen(0, 0, 5);
  EXPECT_EQ(form->Width(), 400);
  EXPECT_EQ(ink().Width(), 400);
  EXPECT_EQ(ink().Pixel(40, 20), clBlue);
  EXPECT_EQ(desktop.captures, captures);
}
