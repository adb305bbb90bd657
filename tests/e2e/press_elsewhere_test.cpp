// Two monitors side by side: the program covers the primary one, the other shows the bare
// desktop. The left button pressed there and carried onto the picture is no stroke: the
// picture never had the press.
#include <string>
#include <vector>

#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

constexpr Rect kPrimary{0, 0, 1024, 768};  // the other monitor lies right of it, bare

class PressElsewhere : public E2ETest {
 protected:
  // An X screen two monitors wide, the desktop fixture on the primary monitor alone, and the
  // program, which covers that monitor and shows the fixture's pattern.
  void StartOnTwoMonitors() {
    ServerOptions o;
    o.width = 2 * kPrimary.w;
    o.height = kPrimary.h;
    ASSERT_NO_FATAL_FAILURE(Start(o, false));
    desktop = std::make_unique<DesktopFixture>(session->DisplayName(), dir, "primary", kPrimary, 1);
    const std::string mm = "/270x" + std::to_string(kPrimary.h) + "/203+";
    const std::string size = std::to_string(kPrimary.w) + mm;
    ASSERT_TRUE(RunXrandr({"--setmonitor", "*PRIMARY", size + "0+0", "screen"}));
    ASSERT_TRUE(RunXrandr({"--setmonitor", "OTHER", size + std::to_string(kPrimary.w) + "+0", "none"}));
    program = std::make_unique<Program>(session->DisplayName(), dir, *x);
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (Window w : x->WindowsOfPid(program->Process().Pid())) {
            const Rect g = x->RootGeometry(w);
            if (g.x == kPrimary.x && g.y == kPrimary.y && g.w == kPrimary.w && g.h == kPrimary.h) return true;
          }
          return false;
        },
        15000ms))
        << "no window of the program covers the primary monitor; output:\n"
        << program->Process().Log();
    ASSERT_TRUE(PrimaryShows(FixtureImage(1, kPrimary.w, kPrimary.h))) << "the snapshot";
  }

  bool RunXrandr(std::vector<std::string> args) {
    args.insert(args.begin(), "xrandr");
    ChildProcess xrandr(args, {{"DISPLAY", session->DisplayName()}}, dir.File("xrandr.log"));
    return xrandr.WaitExit(5000ms) && xrandr.ExitStatus() == 0;
  }

  ::testing::AssertionResult PrimaryShows(const Image& expected) {
    Difference d;
    if (WaitUntil([&] { return (d = Compare(x->Capture(kPrimary), expected, {Toolbar()})).count == 0; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.count << " pixels differ, first " << d.first.value_or("");
  }
};

TEST_F(PressElsewhere, HeldButtonCarriedOntoThePictureDrawsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartOnTwoMonitors());
  const Image desk = FixtureImage(1, kPrimary.w, kPrimary.h);
  x->MoveTo(1500, 400);
  x->ButtonDown(1);
  for (const Point& p : Line({1500, 400}, {300, 400}, 20)) x->MoveTo(p.x, p.y);
  x->ButtonUp(1);
  ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
  EXPECT_TRUE(PrimaryShows(desk)) << "the path carried onto the picture was drawn";

  // The same path pressed on the picture draws: the screen would have shown that ink.
  x->MoveTo(600, 500);
  x->ButtonDown(1);
  for (const Point& p : Line({600, 500}, {300, 500}, 20)) x->MoveTo(p.x, p.y);
  x->ButtonUp(1);
  EXPECT_TRUE(WaitUntil([&] { return x->Capture({450, 500, 1, 1}).At(0, 0) == SwatchColor(0); }))
      << "a stroke pressed on the picture shows no ink";
}

}  // namespace
}  // namespace e2e
