// The main window: covers the primary screen, stays on top, shows the snapshot and
// never has itself in a snapshot.
#include <X11/keysym.h>

#include "harness/desk.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

// Start() already waited for a window covering the screen exactly that shows the
// desktop; here the picture must be the frozen snapshot, not the live desktop.
class SnapshotShown : public DeskTest {};
TEST_P(SnapshotShown, ScreenIsTheFrozenDesktopNotTheLiveOne) {
  const Window w = program->MainWindow();
  EXPECT_EQ(x->WindowName(w).value_or(""), "Lumiscribe");
  desktop->SetPattern(2);
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());
  // The window hides the repainted desktop: the screen keeps the snapshot of pattern 1.
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H())));
  EXPECT_TRUE(PanelAt(0, 0)) << "the toolbar is not at the window's top-left corner";
}
INSTANTIATE_TEST_SUITE_P(Desks, SnapshotShown,
                         ::testing::Values(Desk{"bare", false, false}, Desk{"openbox", true, false},
                                           Desk{"picom", false, true}, Desk{"openbox_picom", true, true},
                                           Desk{"bare_1920x1080", false, false, 1920, 1080}),
                         DeskName);

class StaysOnTop : public DeskTest {};
TEST_P(StaysOnTop, WindowMappedLaterEndsBeneathIt) {
  DesktopFixture later(session->DisplayName(), dir, "later", Rect{300, 200, 240, 160}, 5, /*managed=*/true);
  const auto later_windows = [&] { return x->WindowsOfPid(later.Process().Pid()); };
  ASSERT_TRUE(WaitUntil([&] { return !later_windows().empty(); }, 5000ms)) << "the later window never mapped";
  const Window other = later_windows().front();
  EXPECT_TRUE(WaitUntil([&] { return x->IsAbove(program->MainWindow(), other); }, 5000ms))
      << "the later window stays above the program's window";
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H()))) << "the later window shows through";
}
INSTANTIATE_TEST_SUITE_P(Desks, StaysOnTop,
                         ::testing::Values(Desk{"bare", false, false}, Desk{"openbox", true, false}),
                         DeskName);

// Every snapshot is taken with the window out of the way: after a fresh snapshot
// neither the ink nor the toolbar is part of the background.
class SnapshotWithoutWindow : public DeskTest {};
TEST_P(SnapshotWithoutWindow, FreshBackgroundHoldsNeitherInkNorToolbar) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({200, 300}, {500, 340}, 10), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the stroke";
  // Under the toolbar lies the first snapshot: dragging it away shows the desktop there.
  x->MoveTo(kPanelBare.x, kPanelBare.y);
  x->ButtonDown(1);
  for (int i = 1; i <= 10; ++i) x->MoveTo(kPanelBare.x + 60 * i, kPanelBare.y + 40 * i);
  x->ButtonUp(1);
  ASSERT_TRUE(WaitUntil([&] { return PanelAt(600, 400); })) << "the toolbar did not follow the drag";
  SetToolbar({600, 400, kPanelWidth, kPanelHeight});
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the first snapshot holds something beneath the toolbar";

  // Eraser, browse (the desktop changes meanwhile), pen: a fresh snapshot.
  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "Shift+Tab twice did not reach browse mode";
  desktop->SetPattern(2);
  const long mark = SnapshotMark();
  HotKey();
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "Shift+Tab did not leave browse mode with a snapshot";
  const Image fresh = PatternWithInk(2, model.Ink());
  ASSERT_TRUE(ScreenBecomes(fresh)) << "leaving browse mode did not show a fresh snapshot with the ink";

  // Drag the toolbar back and rub the ink out: the background beneath is the desktop.
  x->MoveTo(600 + kPanelBare.x, 400 + kPanelBare.y);
  x->ButtonDown(1);
  for (int i = 1; i <= 10; ++i) x->MoveTo(600 + kPanelBare.x - 60 * i, 400 + kPanelBare.y - 40 * i);
  x->ButtonUp(1);
  ASSERT_TRUE(WaitUntil([&] { return PanelAt(0, 0); })) << "the toolbar did not come back";
  SetToolbar({0, 0, kPanelWidth, kPanelHeight});
  EXPECT_TRUE(ScreenBecomes(fresh)) << "the fresh snapshot holds the toolbar";
  x->Click(700, 600, 3);  // pen -> eraser
  for (int y : {300, 320, 340}) Stroke(Line({180, y}, {520, y}, 12));
  EXPECT_TRUE(ScreenBecomes(FixtureImage(2, W(), H()))) << "erasing shows ink that the snapshot took in";
}
INSTANTIATE_TEST_SUITE_P(Desks, SnapshotWithoutWindow,
                         ::testing::Values(Desk{"bare", false, false}, Desk{"picom", false, true}),
                         DeskName);

}  // namespace
}  // namespace e2e
