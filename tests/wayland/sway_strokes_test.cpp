// Strokes in a sway session, drawn with the session's pointer: the screen shows them (solid,
// half-tone, erased) exactly as the drawing core draws them over the desktop's picture, and a
// double click clears them.
#include "core/palette.h"
#include "screen_picture.h"
#include "sway_desktop.h"

namespace {

class SwayStrokes : public SwayDesktop {};

// The model must really have drawn there, or screen and model could agree on nothing.
long InkPixels(const e2e::Image& picture, QRect r, TColor ink) {
  long n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += picture.At(x, y) == ink;
  return n;
}

TEST_F(SwayStrokes, SolidHalfToneAndEraseShowAsTheCoreDrawsThemAndADoubleClickClears) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));

  // Across both windows beneath, rightwards: the cursor's image lies right of its hot spot.
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({120, 250}, {900, 330}, 20), model));
  ASSERT_GT(InkPixels(model.Picture(), {110, 240, 800, 100}, SwatchColor(0)), 1000);
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "solid blue stroke";

  // Half-tone red, picked in the list: its gaps are filled at the release.
  const auto half_tone_red = OpenSwatchList(12);
  ASSERT_TRUE(half_tone_red) << "the swatch list did not open";
  ASSERT_TRUE(sway.Click(half_tone_red->x(), half_tone_red->y()));
  model.Form().cbCOlor.UserSelect(12);
  ASSERT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the list did not close";
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({150, 600}, {1100, 640}, 20), model));
  const long red = InkPixels(model.Picture(), {140, 590, 970, 60}, SwatchColor(12));
  ASSERT_GT(red, 1000);
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "half-tone stroke";

  // A right click swaps to the eraser, which crosses both strokes.
  ASSERT_TRUE(sway.Click(700, 750, 3));
  model.Down(mbRight, 700, 750);
  model.Up(mbRight, 700, 750);
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({400, 200}, {430, 700}, 20), model));
  EXPECT_LT(InkPixels(model.Picture(), {140, 590, 970, 60}, SwatchColor(12)), red);
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "erased";

  // A double click on the picture clears the ink: the desktop's picture again.
  ASSERT_TRUE(sway.Click(640, 700));
  ASSERT_TRUE(sway.Click(640, 700));
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the double click left ink";
}

}  // namespace
