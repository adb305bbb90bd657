// Strokes in a sway session, drawn with the session's pointer: the screen shows them exactly
// as the drawing core draws them over the desktop's picture, and a double click clears them.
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

TEST_F(SwayStrokes, StrokesShowAsTheCoreDrawsThemAndADoubleClickClears) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));

  // Across both windows beneath, rightwards: the cursor's image lies right of its hot spot.
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({120, 250}, {900, 330}, 20), model));
  ASSERT_GT(InkPixels(model.Picture(), {110, 240, 800, 100}, SwatchColor(0)), 1000);
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "solid blue stroke";

  // A right click swaps to the eraser, which crosses the stroke.
  ASSERT_TRUE(sway.Click(700, 600, 3));
  model.Down(mbRight, 700, 600);
  model.Up(mbRight, 700, 600);
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({400, 200}, {430, 380}, 20), model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "erased";

  // A double click on the picture clears the ink: the desktop's picture again.
  ASSERT_TRUE(sway.Click(640, 700));
  ASSERT_TRUE(sway.Click(640, 700));
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the double click left ink";
}

}  // namespace
