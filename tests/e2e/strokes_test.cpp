// Strokes made with real input show on screen exactly as the drawing core draws them.
#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Strokes : public BareServerTest {};

// The model must really have drawn there, or screen and model could agree on nothing.
long InkPixels(const Image& picture, Rect r, TColor ink) {
  long n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) n += picture.At(x, y) == ink;
  return n;
}

TEST_F(Strokes, SolidHalfToneAndEraseLookAsTheCoreDrawsThem) {
  CoreModel model(FixtureImage(1, W(), H()));

  Stroke(Line({120, 150}, {420, 260}, 9), 1, &model);
  ASSERT_GT(InkPixels(model.Picture(), {110, 140, 320, 130}, SwatchColor(0)), 300);
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "solid blue stroke";

  ASSERT_NO_FATAL_FAILURE(PickSwatch(12, &model));  // half-tone red
  Stroke(Line({150, 400}, {600, 430}, 12), 1, &model);
  const long red = InkPixels(model.Picture(), {140, 390, 470, 50}, SwatchColor(12));
  ASSERT_GT(red, 300);
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "half-tone stroke, gaps filled at the release";

  // A right click swaps to the eraser; the eraser crosses both strokes.
  x->Click(800, 600, 3);
  model.Down(mbRight, 800, 600);
  model.Up(mbRight, 800, 600);
  Stroke(Line({300, 100}, {330, 480}, 10), 1, &model);
  EXPECT_LT(InkPixels(model.Picture(), {140, 390, 470, 50}, SwatchColor(12)), red);
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "erase";

  // Another right click gives the pen back, with the half-tone swatch still chosen.
  x->Click(820, 620, 3);
  model.Down(mbRight, 820, 620);
  model.Up(mbRight, 820, 620);
  Stroke(Line({600, 550}, {900, 600}, 12), 1, &model);
  ASSERT_GT(InkPixels(model.Picture(), {590, 540, 320, 70}, SwatchColor(12)), 300);
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "pen after the second right click";
}

}  // namespace
}  // namespace e2e
