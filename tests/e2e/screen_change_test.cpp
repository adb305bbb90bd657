// The screen changes size while the program runs (xrandr on Xephyr): the window covers the
// new screen, the ink stays where it was drawn, and every snapshot reads the screen as it is.
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

// The ink layer on a screen of another size: every pixel keeps its place, the new ones hold
// no ink, and what lies beyond a smaller screen is gone.
Image InkOnScreenOf(const Image& ink, int width, int height) {
  Image out(width, height, KeyColor);
  for (int y = 0; y < std::min(height, ink.height); ++y)
    for (int x = 0; x < std::min(width, ink.width); ++x) out.Set(x, y, ink.At(x, y));
  return out;
}

class ScreenChange : public E2ETest {
 protected:
  // The program on a 1280 x 800 screen that can grow, over a desktop fixture as large as the
  // screen can become, so that every size shows the pattern. The server repaints the fixture:
  // hiding the window for a snapshot exposes up to 1600 x 1200 of it, which a client repaints
  // within the snapshot's wait only when the machine is not busy. Returns the ink of two
  // strokes, one near the top-left corner and one the smaller screen cuts off.
  Image StartAndDraw() {
    ServerOptions o;
    o.width = 1280;
    o.height = 800;
    o.resizable = true;
    Start(o, false);
    if (HasFatalFailure()) return {};
    desktop.reset();
    desktop = std::make_unique<DesktopFixture>(session->DisplayName(), dir, "large-desktop",
                                               Rect{0, 0, kResizableHostWidth, kResizableHostHeight}, 1, false, true);
    StartProgram();
    if (HasFatalFailure()) return {};
    CoreModel model(FixtureImage(1, W(), H()));
    Stroke(Line({100, 150}, {500, 180}, 20), 1, &model);
    Stroke(Line({900, 700}, {1250, 780}, 25), 1, &model);
    EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the strokes before the change";
    return model.Ink();
  }

  // Sets the screen's size with xrandr, then waits until the root and the program's window
  // have it.
  void ResizeScreen(int width, int height) {
    ChildProcess xrandr({"xrandr", "-s", std::to_string(width) + "x" + std::to_string(height)},
                        {{"DISPLAY", session->DisplayName()}}, dir.File("xrandr.log"));
    ASSERT_TRUE(xrandr.WaitExit(5000ms)) << "xrandr did not end";
    ASSERT_EQ(xrandr.ExitStatus(), 0) << xrandr.Log();
    ASSERT_TRUE(WaitUntil([&] { return W() == width && H() == height; })) << "the screen kept its size";
    ASSERT_TRUE(WaitUntil([&] {
      const Rect g = x->RootGeometry(program->MainWindow());
      return g.x == 0 && g.y == 0 && g.w == width && g.h == height;
    })) << "the window does not cover the " << width << " x " << height << " screen";
  }
};

TEST_F(ScreenChange, PenModeSnapshotsTheGrownAndTheShrunkScreenWithTheInkInPlace) {
  const Image ink = StartAndDraw();
  ASSERT_FALSE(HasFailure());
  // Beneath the window: only a fresh snapshot shows the new pattern.
  desktop->SetPattern(2);
  ASSERT_NO_FATAL_FAILURE(ResizeScreen(1600, 1200));
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, InkOnScreenOf(ink, 1600, 1200))))
      << "the grown screen does not show a fresh snapshot with the ink where it was drawn";
  // The new area takes ink (each step waits until the screen changed there).
  Stroke(Line({1300, 1000}, {1550, 1150}, 25));

  desktop->SetPattern(3);
  ASSERT_NO_FATAL_FAILURE(ResizeScreen(1024, 768));
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(3, InkOnScreenOf(ink, 1024, 768))))
      << "the shrunk screen does not show a fresh snapshot with the ink where it was drawn";
  EXPECT_FALSE(program->OtherWindow()) << "an error box or another window showed";
}

TEST_F(ScreenChange, BrowseModeShowsTheDesktopOnTheWholeChangedScreenAndSnapshotsItAfter) {
  const Image ink = StartAndDraw();
  ASSERT_FALSE(HasFailure());
  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  desktop->SetPattern(2);
  ASSERT_NO_FATAL_FAILURE(ResizeScreen(1600, 1200));
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, InkOnScreenOf(ink, 1600, 1200))))
      << "the live desktop does not show around the ink on the grown screen";
  x->Click(1500, 1100);
  EXPECT_TRUE(WaitUntil([&] {
    const auto clicks = desktop->Clicks();
    return clicks.size() == 1 && clicks[0].x == 1500 && clicks[0].y == 1100;
  })) << "a click in the grown area did not reach the desktop";

  ASSERT_NO_FATAL_FAILURE(ResizeScreen(1024, 768));
  const Image shown = PatternWithInk(2, InkOnScreenOf(ink, 1024, 768));
  EXPECT_TRUE(ScreenBecomes(shown)) << "the live desktop does not show around the ink on the shrunk screen";

  const long mark = SnapshotMark();
  HotKey();
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "leaving browse mode took no snapshot";
  desktop->SetPattern(3);
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());
  EXPECT_TRUE(ScreenBecomes(shown)) << "pen mode does not show the snapshot of the shrunk screen";
  EXPECT_FALSE(program->OtherWindow()) << "an error box or another window showed";
}

}  // namespace
}  // namespace e2e
