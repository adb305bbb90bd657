// Closing: the question, No keeps everything, Yes ends the process and frees the hot key.
#include <X11/keysym.h>

#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Closing : public E2ETest {
 protected:
  void StartOn(bool window_manager) {
    ServerOptions o;
    o.window_manager = window_manager;
    ASSERT_NO_FATAL_FAILURE(Start(o));
  }
  // Clicks the quit button and waits for the question inside the window. Keys go where the
  // focus is: it waits until the question has it.
  void AskToQuit() {
    before_ = x->Capture();
    ClickPanel(kQuitButton);
    ASSERT_TRUE(WaitBoxWithFocus(before_)) << "the quit button asked nothing";
  }
  Image before_;
};

TEST_F(Closing, NoKeepsRunningWithTheHotKeyStillHeld) {
  ASSERT_NO_FATAL_FAILURE(StartOn(false));
  ASSERT_NO_FATAL_FAILURE(AskToQuit());
  x->Tap(XK_Escape);
  ASSERT_TRUE(WaitBoxGone(before_)) << "Escape did not close the question";
  EXPECT_TRUE(program->Process().Running());
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H()))) << "the picture changed after No";
  EXPECT_FALSE(x->GrabShiftTab()) << "the program no longer holds Shift+Tab";
  HotKey();
  HotKey();
  EXPECT_TRUE(WaitSeeThrough(true)) << "the hot key no longer cycles the modes";
}

class ClosingYes : public Closing, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingYes, YesEndsTheProcessAndReleasesTheHotKey) {
  ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
  ASSERT_FALSE(x->GrabShiftTab()) << "the program does not hold Shift+Tab";
  ASSERT_NO_FATAL_FAILURE(AskToQuit());
  x->Tap(XK_Return);
  ASSERT_TRUE(program->Process().WaitExit(5000ms)) << "Return (Yes) did not end the program";
  EXPECT_EQ(program->Process().ExitStatus(), 0);
  EXPECT_TRUE(x->GrabShiftTab()) << "Shift+Tab is still taken after the program ended";
}
INSTANTIATE_TEST_SUITE_P(WindowManager, ClosingYes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "bare"; });

}  // namespace
}  // namespace e2e
