// Browse mode: the live desktop through every pixel without ink, clicks there reach
// the desktop, a right click on ink reaches the program and brings back the pen.
#include "core/palette.h"
#include "harness/desk.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Browse : public DeskTest {};

TEST_P(Browse, DesktopShowsAndTakesClicksAroundTheInk) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 150}, {500, 180}, 10), 1, &model);  // solid blue
  ASSERT_NO_FATAL_FAILURE(PickSwatch(10, &model));    // half-tone lime
  Stroke(Line({100, 400}, {500, 420}, 12), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the strokes";
  const Image ink = model.Ink();
  auto is_ink = [&](int px, int py) { return ink.At(px, py) != KeyColor; };
  // A gap of the half-tone ink: no ink itself, ink left and right of it.
  std::optional<Point> gap;
  for (int px = 280; px < 320 && !gap; ++px)
    for (int py = 395; py < 425 && !gap; ++py)
      if (!is_ink(px, py) && is_ink(px - 1, py) && is_ink(px + 1, py)) gap = Point{px, py};
  ASSERT_TRUE(gap) << "the half-tone stroke has no gap between its dots";

  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  desktop->SetPattern(2);
  const Image live = PatternWithInk(2, ink);
  EXPECT_TRUE(ScreenBecomes(live)) << "the desktop does not show through every pixel without ink";

  // One click at a time, as a hand would: a window manager may hold the pointer briefly
  // after a click on the desktop.
  x->Click(700, 600);
  EXPECT_TRUE(WaitUntil([&] { return desktop->Clicks().size() == 1; })) << "a click beside the ink did not reach the desktop";
  x->Click(gap->x, gap->y);
  EXPECT_TRUE(WaitUntil([&] {
    const auto clicks = desktop->Clicks();
    return clicks.size() == 2 && clicks[0].x == 700 && clicks[0].y == 600 && clicks[1].x == gap->x &&
           clicks[1].y == gap->y;
  })) << "clicks beside the ink, in a half-tone gap included, did not reach the desktop: it has"
      << [&] {
           std::string all;
           for (const Click& c : desktop->Clicks()) {
             all.append(" ").append(std::to_string(c.button)).append("@").append(std::to_string(c.x));
             all.append(",").append(std::to_string(c.y));
           }
           return all;
         }();

  // (300, 165) lies on the solid stroke.
  ASSERT_TRUE(is_ink(300, 165));
  const long mark = SnapshotMark();
  x->Click(300, 165, 3);
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "a right click on ink did not leave browse mode with a snapshot";
  desktop->SetPattern(3);
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());
  EXPECT_TRUE(ScreenBecomes(live)) << "pen mode does not show the fresh snapshot";
  for (const Click& c : desktop->Clicks()) EXPECT_NE(c.button, 3) << "the right click on ink reached the desktop";
}
INSTANTIATE_TEST_SUITE_P(Desks, Browse, ::testing::Values(Desk{"bare", false, false}, Desk{"picom", false, true},
                                                          Desk{"openbox", true, false},
                                                          Desk{"openbox_picom", true, true}),
                         DeskName);

}  // namespace
}  // namespace e2e
