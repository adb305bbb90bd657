// The loupe: with Ctrl held, the picture around the pointer twice enlarged in a black
// frame, centred on the pointer; a stroke drawn through it lands on the picture.
#include <X11/keysym.h>

#include <algorithm>

#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Loupe : public BareServerTest {};

// The screen with the loupe at (px, py) over picture.
Image WithLoupe(const Image& picture, int px, int py) {
  Image out = picture;
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 250; ++i) {
      const int sx = px - 125 + i, sy = py - 100 + j;
      if (sx < 0 || sy < 0 || sx >= out.width || sy >= out.height) continue;
      const bool frame = i == 0 || j == 0 || i == 249 || j == 199;
      // Every loupe pixel on screen enlarges a pixel of the picture, near the edges too.
      const int gx = px - 62 + i / 2, gy = py - 50 + j / 2;
      out.Set(sx, sy, frame ? clBlack : picture.At(std::clamp(gx, 0, picture.width - 1), std::clamp(gy, 0, picture.height - 1)));
    }
  return out;
}

TEST_F(Loupe, CtrlShowsTheEnlargedPictureAndStrokesGoThroughIt) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({420, 330}, {620, 360}, 10), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture()));

  x->MoveTo(700, 500);
  x->KeyDown(XK_Control_L);
  x->MoveTo(520, 345);
  EXPECT_TRUE(ScreenBecomes(WithLoupe(model.Picture(), 520, 345))) << "the loupe at (520, 345)";

  // Near the screen's corners only the inner part of the loupe shows, still centred.
  for (Point corner : {Point{40, 60}, Point{W() - 20, H() - 10}}) {
    x->MoveTo(corner.x, corner.y);
    EXPECT_TRUE(ScreenBecomes(WithLoupe(model.Picture(), corner.x, corner.y)))
        << "the loupe at (" << corner.x << ", " << corner.y << ")";
  }
  // Draw through the loupe, Ctrl still held; the loupe first settles at the start.
  x->MoveTo(480, 300);
  ASSERT_TRUE(ScreenBecomes(WithLoupe(model.Picture(), 480, 300))) << "the loupe at (480, 300)";
  Stroke(Line({480, 300}, {560, 400}, 10), 1, &model, /*press_shows=*/false);
  x->KeyUp(XK_Control_L);
  x->MoveTo(800, 650);  // without Ctrl: the loupe goes
  model.Move(800, 650, 0);
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the stroke drawn through the loupe";
}

}  // namespace
}  // namespace e2e
