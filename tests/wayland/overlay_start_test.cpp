// The program on its own overlay surface in a sway session: no window of the compositor's tree
// is ours, browse mode shows the live desktop beneath, which a later snapshot takes without the
// program in it, and clicks on it reach the windows beneath; Shift+Tab on the surface steps
// through the modes.
#include "screen_picture.h"
#include "support/wait.h"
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

TEST_F(OverlayStart, ShiftTabOnTheSurfaceStepsToBrowseModeWhereClicksReachTheWindowsBeneath) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // Pen and eraser mode: the keyboard is the surface's, so Shift+Tab reaches the program.
  ASSERT_TRUE(sway.Key("Shift_L", true));
  ASSERT_TRUE(sway.KeyTap("Tab"));  // eraser
  ASSERT_TRUE(sway.KeyTap("Tab"));  // browse
  ASSERT_TRUE(sway.Key("Shift_L", false));
  ASSERT_NO_FATAL_FAILURE(MoveWindow("[app_id=\"foot\"]", {80, 460}));
  EXPECT_NE(Differences(sway.GrimPicture("live.png"), desktop, {kToolbar}), "") << "not in browse mode";

  // Browse mode: a click on a key pixel goes to the window beneath, which takes the keyboard.
  for (const auto& [name, at] : {std::pair<std::string, QPoint>{"XTerm", kXterm.center()}, {"foot", {300, 600}}}) {
    ASSERT_TRUE(sway.Click(at.x(), at.y())) << name;
    EXPECT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == name; }, std::chrono::seconds(5)))
        << name << " did not take the focus; " << sway.FocusedWindow() << " has it";
  }
  EXPECT_TRUE(program->Running()) << program->Log();
}

TEST_F(OverlayStart, AQuestionInBrowseModeBorrowsTheKeyboardAndGivesItBack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(Tell("--browse"));
  // The closing question, asked from elsewhere (the call returns with the answer).
  const QPoint middle(SwaySession::kWidth / 2, SwaySession::kHeight / 2);
  const QImage before_question = sway.Screen();
  auto quit = sway.Run({LUMI_WAYLAND_PROGRAM, "--quit"}, sway.File("quit.log"));
  ASSERT_TRUE(WaitUntil([&] { return sway.Screen().pixel(middle) != before_question.pixel(middle); },
                        std::chrono::seconds(5)))
      << "no question showed";
  // Its keys reach it: Escape is No.
  ASSERT_TRUE(sway.KeyTap("Escape"));
  ASSERT_TRUE(quit->WaitExit(std::chrono::seconds(5))) << "the question did not take Escape";
  EXPECT_TRUE(program->Running());
  // Still browse mode: a click on the window beneath gives it the keyboard.
  ASSERT_TRUE(sway.Click(kFoot.center().x(), kFoot.center().y()));
  EXPECT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == "foot"; }, std::chrono::seconds(5)))
      << "the overlay kept the keyboard; " << sway.FocusedWindow() << " has the focus";
}

TEST_F(OverlayStart, ASnapshotTakenWithInkOnScreenLeavesTheProgramOut) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The desktop's picture holds the cursor where it was then.
  const QRect cursor_before = sway.CursorArea();
  // A stroke across both windows beneath.
  ASSERT_TRUE(sway.PointerMove(300, 280));
  ASSERT_TRUE(sway.PointerPress());
  for (int x = 340; x <= 900; x += 40) ASSERT_TRUE(sway.PointerMove(x, 280));
  ASSERT_TRUE(sway.PointerRelease());
  ASSERT_TRUE(WaitUntil([&] { return sway.Screen().pixel(620, 280) != desktop.pixel(620, 280); },
                        std::chrono::seconds(5)))
      << "no stroke showed";
  // Browse mode and back: the new snapshot is taken with the ink on screen. Left in the picture,
  // the ink would stay after it is cleared.
  for (const char* option : {"--browse", "--pen", "--clear"}) ASSERT_TRUE(Tell(option)) << option;
  EXPECT_EQ(ScreenBecomes(desktop, {cursor_before}), "");
  EXPECT_TRUE(program->Running()) << program->Log();
}

}  // namespace
