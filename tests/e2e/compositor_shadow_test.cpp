// Under a compositing manager that draws shadows beneath windows (xcompmgr -c), the full-screen
// window must cast none: in browse mode the desktop shows through at its own brightness.
#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class ShadowingCompositor : public E2ETest {
 protected:
  std::unique_ptr<ChildProcess> compositor;
};

TEST_F(ShadowingCompositor, BrowseModeShowsTheDesktopAtItsOwnBrightness) {
  ServerOptions o;
  ASSERT_NO_FATAL_FAILURE(Start(o, /*start_program=*/false));
  compositor = std::make_unique<ChildProcess>(
      std::vector<std::string>{"xcompmgr", "-c"},
      std::vector<std::pair<std::string, std::string>>{{"DISPLAY", session->DisplayName()}}, dir.File("xcompmgr.log"));
  ASSERT_TRUE(WaitUntil([&] { return x->SelectionOwner("_NET_WM_CM_S0") != None; }))
      << "xcompmgr did not come up: " << compositor->Log();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 150}, {500, 260}, 10), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the stroke";

  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  // xcompmgr keeps showing the picture of the moment the shape changed: a change of the desktop
  // makes it compose again.
  desktop->SetPattern(2);
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, model.Ink()))) << "the desktop beneath is not shown as it is";
}

}  // namespace
}  // namespace e2e
