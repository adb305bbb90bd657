// A fractional Qt scale factor: Qt's screen size in its own pixels, scaled back, overshoots
// the screen by a pixel; the snapshot must still be taken and cover the screen.
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class ScaledWindow : public E2ETest {};

TEST_F(ScaledWindow, FractionalScaleFactorStillShowsTheWholeSnapshot) {
  ServerOptions o;
  // 1024 x 768: at 1.5, Qt's screen is 683 wide, 1024.5 scaled back
  ASSERT_NO_FATAL_FAILURE(Start(o, /*start_program=*/false));
  program = std::make_unique<Program>(session->DisplayName(), dir, *x,
                                      std::vector<std::pair<std::string, std::string>>{{"QT_SCALE_FACTOR", "1.5"}});
  // The window covers the screen (it may reach a pixel beyond it) ...
  ASSERT_TRUE(program->WaitForMainWindow(15000ms, /*may_overhang=*/true))
      << "no window of the program covers the screen; output:\n"
      << program->Process().Log();
  // ... and shows the desktop's snapshot beside the toolbar (scaled by 1.5 too): no error
  // box about the capture over it.
  SetToolbar(Rect{0, 0, (kPanelWidth * 3 + 1) / 2, (kPanelHeight * 3 + 1) / 2});
  EXPECT_TRUE(ScreenBecomes(FixtureImage(desktop->Pattern(), W(), H())));
  EXPECT_EQ(program->Process().Log(), "");
}

}  // namespace
}  // namespace e2e
