// The program's start in a sway session over a native and an X11 window: its picture is the
// screen as grim took it just before, and it stays that picture while the desktop beneath
// changes.
#include "sway_desktop.h"

namespace {

class SwaySnapshot : public SwayDesktop {};

TEST_F(SwaySnapshot, ThePictureIsTheScreenJustBeforeAndStaysFrozen) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // A window beneath moves: a picture that showed the live desktop would follow it.
  ASSERT_NO_FATAL_FAILURE(MoveWindow("[app_id=\"foot\"]", {80, 460}));
  ASSERT_EQ(sway.WindowRect("foot").topLeft(), QPoint(80, 460)) << "the move did not happen";
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the picture followed the desktop";
  EXPECT_TRUE(program->Running()) << program->Log();
}

}  // namespace
