// Control of the running program from other processes over the test's own session bus: a
// shortcut's --next-mode, --quit, and a second start that brings the first to the front.
#include <X11/keysym.h>

#include <csignal>
#include <filesystem>

#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Control : public E2ETest {
 protected:
  // Runs lumiscribe with the arguments to its end; its exit status, and its output in log.
  int Run(const std::vector<std::string>& args, std::string& log) {
    Program other(session->DisplayName(), dir, *x, {}, args, "other.log");
    if (!other.Process().WaitExit(10000ms)) return -1;
    log = other.Process().Log();
    return other.Process().ExitStatus().value_or(-1);
  }
  int Run(const std::vector<std::string>& args) {
    std::string log;
    const int status = Run(args, log);
    EXPECT_EQ(log, "") << "lumiscribe " << (args.empty() ? "" : args.front());
    return status;
  }
};

TEST_F(Control, NextModeStartsTheProgramThenCyclesPenEraserBrowse) {
  ASSERT_NO_FATAL_FAILURE(StartSessionBus());
  ASSERT_NO_FATAL_FAILURE(Start(ServerOptions{}, /*start_program=*/false));
  // With none running, the shortcut's first press starts the program, in pen mode.
  program = std::make_unique<Program>(session->DisplayName(), dir, *x,
                                      std::vector<std::pair<std::string, std::string>>{},
                                      std::vector<std::string>{"--next-mode"});
  ASSERT_TRUE(program->WaitForMainWindow(15000ms)) << program->Process().Log();
  x->SelectPropertyEvents(program->MainWindow());
  ASSERT_TRUE(ScreenBecomes(FixtureImage(1, W(), H())));
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 200}, {400, 200}, 10), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "not started in pen mode";

  ASSERT_EQ(Run({"--next-mode"}), 0);
  model.Form().NextMode();
  Stroke(Line({250, 140}, {250, 260}, 10), 1, &model);
  ASSERT_NE(model.Picture().At(250, 200), SwatchColor(0));
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the first --next-mode did not give the eraser";

  ASSERT_EQ(Run({"--next-mode"}), 0);
  EXPECT_TRUE(WaitSeeThrough(true)) << "the second --next-mode did not give browse mode";

  const long mark = SnapshotMark();
  ASSERT_EQ(Run({"--next-mode"}), 0);
  EXPECT_TRUE(WaitSnapshotAfter(mark)) << "the third --next-mode did not leave browse mode with a snapshot";
  EXPECT_TRUE(program->Process().Running());
}

TEST_F(Control, SecondStartBringsTheFirstBackAndQuitAsksTheQuestion) {
  ASSERT_NO_FATAL_FAILURE(StartSessionBus());
  ASSERT_NO_FATAL_FAILURE(Start(ServerOptions{}));
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 300}, {300, 300}, 10), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture()));

  ASSERT_EQ(Run({"--browse"}), 0);
  ASSERT_TRUE(WaitSeeThrough(true)) << "--browse did not give browse mode";
  desktop->SetPattern(2);
  // A second start opens no window of its own and takes no picture of the first one's: the
  // first leaves browse mode with a fresh snapshot of the desktop as it is now.
  const long mark = SnapshotMark();
  ASSERT_EQ(Run({}), 0) << "a second start did not end at once";
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "the first one stayed in browse mode";
  desktop->SetPattern(3);
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, model.Ink())));

  const Image before = x->Capture();
  ASSERT_EQ(Run({"--quit"}), 0) << "--quit must come back while the question waits";
  ASSERT_TRUE(WaitUntil([&] { return BoxOnScreen(before).has_value(); })) << "--quit asked nothing";
  // While the question is open an action is refused, not kept for later.
  std::string refused;
  EXPECT_EQ(Run({"--clear"}, refused), 1);
  EXPECT_NE(refused.find("lumiscribe: the running Lumiscribe did not do it"), std::string::npos) << refused;
  // A second start meanwhile only brings the question forward.
  EXPECT_EQ(Run({}), 0) << "a second start while the question is open";
  ASSERT_TRUE(WaitBoxWithFocus(before)) << "the question no longer shows with the keyboard on it";
  x->Tap(XK_Escape);
  ASSERT_TRUE(WaitBoxGone(before)) << "Escape did not close the question";
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, model.Ink()))) << "the refused --clear was done after all";
  EXPECT_TRUE(program->Process().Running());
}

// Two starts at the same moment: one runs, the other finds it and ends, and only one window
// shows. A first one that died leaves the name to the bus, which frees it: the next start runs.
TEST_F(Control, TwoStartsAtOnceShowOneWindowAndADeadOneLeavesTheNameFree) {
  ASSERT_NO_FATAL_FAILURE(StartSessionBus());
  ASSERT_NO_FATAL_FAILURE(Start(ServerOptions{}, /*start_program=*/false));
  Program first(session->DisplayName(), dir, *x, {}, {}, "first.log");
  Program second(session->DisplayName(), dir, *x, {}, {}, "second.log");
  ASSERT_TRUE(WaitUntil([&] { return !first.Process().Running() || !second.Process().Running(); }, 15000ms))
      << "both kept running";
  Program& ended = first.Process().Running() ? second : first;
  Program& running = first.Process().Running() ? first : second;
  EXPECT_EQ(ended.Process().ExitStatus(), 0) << ended.Process().Log();
  ASSERT_TRUE(running.WaitForMainWindow(15000ms)) << running.Process().Log();
  EXPECT_TRUE(x->WindowsOfPid(ended.Process().Pid()).empty()) << "the start that ended showed a window";

  running.Process().Signal(SIGKILL);
  ASSERT_TRUE(running.Process().WaitExit(5000ms));
  program = std::make_unique<Program>(session->DisplayName(), dir, *x);
  ASSERT_TRUE(program->WaitForMainWindow(15000ms)) << "no start after the first one died: " << program->Process().Log();
  EXPECT_EQ(Run({"--browse"}), 0) << "the new one does not own the name";
  EXPECT_TRUE(WaitSeeThrough(true));
}

}  // namespace
}  // namespace e2e
