// The loupe in a sway session: Ctrl, read from the keyboard the program's surface has, shows
// the picture around the pointer enlarged as the drawing core shows it, and goes with Ctrl.
#include "screen_picture.h"
#include "sway_desktop.h"

namespace {

class SwayLoupe : public SwayDesktop {};

TEST_F(SwayLoupe, CtrlShowsTheLoupeWhereTheCoreShowsItAndItGoesWithCtrl) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({420, 330}, {620, 360}, 20), model));
  ASSERT_EQ(ScreenBecomes(ToPicture(model.Screen())), "");

  // Over both windows: the loupe is 250 x 200 around the pointer.
  ASSERT_TRUE(sway.PointerMove(700, 500));
  model.Move(700, 500, model.HeldKeys());
  ASSERT_TRUE(sway.Key("Control_L", true));
  ASSERT_TRUE(sway.PointerMove(620, 345));
  model.HoldKeys(false, true);
  model.Move(620, 345, model.HeldKeys());
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Screen())), "") << "the loupe at 620,345";

  ASSERT_TRUE(sway.Key("Control_L", false));
  ASSERT_TRUE(sway.PointerMove(640, 345));
  model.HoldKeys(false, false);
  model.Move(640, 345, model.HeldKeys());
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Screen())), "") << "the loupe stayed without Ctrl";
}

}  // namespace
