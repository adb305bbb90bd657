// The X server dies under the running program: it must end by itself, with an exit status
// and a message that names the lost connection, never by a signal (a crash, an abort).
#include <signal.h>

#include <string>

#include "harness/e2e_test.h"

namespace e2e {
namespace {

enum class Moment { kPenMode, kLeavingBrowseMode, kClosingQuestion };

struct ServerLoss {
  const char* name;
  int display;
  Moment moment;
};
void PrintTo(const ServerLoss& s, std::ostream* os) { *os << s.name << " on :" << s.display; }

class XServerGone : public E2ETest, public ::testing::WithParamInterface<ServerLoss> {};

TEST_P(XServerGone, ProgramMustExitWithAMessageNotCrashOrHang) {
  ServerOptions o;
  o.display = GetParam().display;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  Stroke(Line({200, 300}, {400, 320}, 10));
  switch (GetParam().moment) {
    case Moment::kPenMode:
      break;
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
    case Moment::kClosingQuestion:
      ClickPanel(kQuitButton);
      ASSERT_TRUE(WaitUntil([&] { return program->OtherWindow().has_value(); })) << "the quit button asked nothing";
      break;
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
                         ::testing::Values(ServerLoss{"pen_mode", 90, Moment::kPenMode},
                                           ServerLoss{"leaving_browse_mode", 91, Moment::kLeavingBrowseMode},
                                           ServerLoss{"closing_question", 92, Moment::kClosingQuestion}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
