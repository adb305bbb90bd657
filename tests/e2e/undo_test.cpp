// Undo and redo with the real keys: strokes go and come back, and so does a cleared picture.
#include <X11/keysym.h>

#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Undo : public BareServerTest {};

TEST_F(Undo, StrokesAndAClearAreUndoneAndRedoneWithTheKeys) {
  CoreModel model(FixtureImage(1, W(), H()));
  TForm1& core = model.Form();
  Stroke(Line({100, 150}, {500, 260}, 10), 1, &model);
  const Image first = model.Picture();
  Stroke(Line({150, 400}, {600, 430}, 12), 1, &model);
  const Image two = model.Picture();
  Stroke(Line({650, 120}, {850, 520}, 12), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "three strokes";

  CtrlKey(XK_z);
  CtrlKey(XK_z);
  core.Undo();
  core.Undo();
  ASSERT_EQ(Compare(model.Picture(), first).count, 0);
  EXPECT_TRUE(ScreenBecomes(first)) << "Ctrl+Z twice: the first stroke alone";

  CtrlKey(XK_y);
  core.Redo();
  ASSERT_EQ(Compare(model.Picture(), two).count, 0);
  EXPECT_TRUE(ScreenBecomes(two)) << "Ctrl+Y: two strokes";

  x->Click(300, 600);
  x->Click(300, 600);
  model.Down(mbLeft, 300, 600);
  model.Up(mbLeft, 300, 600);
  core.Image1.DblClick();
  core.Image1.MouseDown(mbLeft, ssLeft | ssDouble, 300, 600);
  model.Up(mbLeft, 300, 600);
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H()))) << "the double click clears";

  CtrlKey(XK_z);
  EXPECT_TRUE(ScreenBecomes(two)) << "Ctrl+Z brings back what the double click cleared";
  CtrlKey(XK_z, true);  // Ctrl+Shift+Z: the clear again
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H()))) << "Ctrl+Shift+Z clears again";
}

// In browse mode the see-through follows the ink: where an undone stroke lay the desktop
// shows and takes the clicks, and a redo covers it again.
TEST_F(Undo, InBrowseModeTheDesktopShowsWhereAnUndoneStrokeLay) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 150}, {500, 260}, 10), 1, &model);
  const Image first = model.Ink();
  Stroke(Line({150, 400}, {600, 430}, 30), 1, &model);
  const Image both = model.Ink();
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "two strokes";
  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  desktop->SetPattern(2);
  ASSERT_TRUE(ScreenBecomes(PatternWithInk(2, both))) << "the desktop around both strokes";

  CtrlKey(XK_z);
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, first))) << "the desktop does not show where the undone stroke lay";
  x->Click(375, 415);
  EXPECT_TRUE(WaitUntil([&] {
    const auto clicks = desktop->Clicks();
    return clicks.size() == 1 && clicks[0].x == 375 && clicks[0].y == 415;
  })) << "a click where the undone stroke lay did not reach the desktop";

  CtrlKey(XK_y);
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, both))) << "the redone stroke does not cover the desktop again";
}

}  // namespace
}  // namespace e2e
