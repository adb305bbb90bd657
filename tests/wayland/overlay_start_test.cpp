// The program on its own overlay surface in a sway session: no window of the compositor's tree
// is ours, and browse mode shows the live desktop beneath, which a later snapshot takes.
#include "screen_picture.h"
#include "sway_desktop.h"

namespace {

class OverlayStart : public SwayDesktop {};

TEST_F(OverlayStart, ALayerSurfaceAboveTheWindowsThatBrowseModeSeesThrough) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // A layer surface, not a window: the compositor neither tiles nor lists it.
  EXPECT_TRUE(sway.WindowRect("Lumiscribe").isNull()) << "the program has a window of the compositor's";
  EXPECT_TRUE(sway.WindowRect("lumiscribe").isNull()) << "the program has a window of the compositor's";

  // Browse mode: a window beneath that moves shows where it went.
  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_NO_FATAL_FAILURE(MoveWindow("[app_id=\"foot\"]", {80, 460}));
  ASSERT_EQ(sway.WindowRect("foot").topLeft(), QPoint(80, 460)) << "the move did not happen";
  const QImage live = sway.GrimPicture("live.png");
  ASSERT_FALSE(live.isNull());
  EXPECT_NE(Differences(live, desktop, {kToolbar}), "") << "browse mode shows the old picture";

  // Pen mode again: a fresh picture of the desktop as it is now.
  ASSERT_TRUE(Tell("--next-mode"));
  EXPECT_EQ(ScreenBecomes(live), "");
  EXPECT_TRUE(program->Running()) << program->Log();
}

}  // namespace
