// The X server dies under the running program: it must end by itself, with an exit status
// and a message that names the lost connection, never by a signal (a crash, an abort).
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/e2e_test.h"

namespace e2e {
namespace {

enum class Moment { kWindowsMoving, kLeavingBrowseMode, kClosingQuestion };

struct ServerLoss {
  const char* name;
  Moment moment;
};
void PrintTo(const ServerLoss& s, std::ostream* os) { *os << s.name; }

class XServerGone : public BareServerTest, public ::testing::WithParamInterface<ServerLoss> {
 protected:
  std::unique_ptr<DesktopFixture> mover;
};

TEST_P(XServerGone, ProgramMustExitWithAMessageNotCrashOrHang) {
  Stroke(Line({200, 300}, {400, 320}, 10));
  switch (GetParam().moment) {
    case Moment::kWindowsMoving: {
      // Every move of another window reaches the program (it watches the root's children to
      // stay on top): the server dies while a burst of them is still being handled.
      mover = std::make_unique<DesktopFixture>(session->DisplayName(), dir, "mover", Rect{100, 100, 80, 60}, 3,
                                               /*managed=*/true);
      std::vector<Window> windows;
      ASSERT_TRUE(WaitUntil([&] { return !(windows = x->WindowsOfPid(mover->Process().Pid())).empty(); }))
          << "the moving window never mapped";
      for (int i = 0; i < 200; ++i) XMoveWindow(x->Dpy(), windows.front(), 100 + i % 64, 100 + i % 16);
      XFlush(x->Dpy());
      break;
    }
    case Moment::kLeavingBrowseMode: {
      HotKey();
      HotKey();
      ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
      // Leaving browse mode takes a snapshot on a connection of its own: the server dies
      // once the window has hidden itself for it (while the snapshot is taken, or just after).
      const long mark = SnapshotMark();
      HotKey();
      ASSERT_TRUE(WaitUntil([&] { return x->PropertyChanges("_NET_WM_WINDOW_OPACITY") > mark; }))
          << "the window did not hide for the snapshot";
      break;
    }
    case Moment::kClosingQuestion: {
      const Image before = x->Capture();
      ClickPanel(kQuitButton);
      ASSERT_TRUE(WaitUntil([&] { return BoxOnScreen(before).has_value(); })) << "the quit button asked nothing";
      break;
    }
  }
  ASSERT_TRUE(program->Process().Running());

  // Our own connection goes first: Xlib would end this test process when the server dies.
  x.reset();
  session->Server().Signal(SIGKILL);
  ASSERT_TRUE(session->Server().WaitExit(5000ms)) << "Xvfb did not die";

  ASSERT_TRUE(program->Process().WaitExit(10000ms)) << "the program hangs after its X server died";
  const int status = *program->Process().ExitStatus();
  const std::string log = program->Process().Log();
  RecordProperty("exit_status", status);
  RecordProperty("output", log);
  EXPECT_GT(status, 0) << "a lost display reported as success";
  EXPECT_LT(status, 128) << "the program ended by signal " << status - 128 << "; output:\n" << log;
  EXPECT_NE(log.find("X11 connection"), std::string::npos)
      << "no message names the lost X connection; output:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Moments, XServerGone,
                         ::testing::Values(ServerLoss{"windows_moving", Moment::kWindowsMoving},
                                           ServerLoss{"leaving_browse_mode", Moment::kLeavingBrowseMode},
                                           ServerLoss{"closing_question", Moment::kClosingQuestion}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
