// The sessions the program starts in: a Wayland session, where it runs on the session's X
// server or says in one line that there is none, and openbox, whose notices of window state
// leave no warning in the program's output.
#include <algorithm>

#include "harness/e2e_test.h"

namespace e2e {
namespace {

struct WaylandCase {
  const char* name;
  const char* qt_platform;  // "": the toolkit chooses by itself
};
void PrintTo(const WaylandCase& c, std::ostream* os) { *os << c.name; }

class WaylandSession : public E2ETest, public ::testing::WithParamInterface<WaylandCase> {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.width = 800;
    o.height = 600;
    ASSERT_NO_FATAL_FAILURE(Start(o, false));
  }
  // The program in a Wayland session whose compositor is not there, with `display` as its
  // DISPLAY ("" for none).
  void StartInWaylandSession(const std::string& display) {
    program = std::make_unique<Program>(session->DisplayName(), dir, *x,
                                        std::vector<std::pair<std::string, std::string>>{
                                            {"DISPLAY", display},
                                            {"WAYLAND_DISPLAY", "wayland-x"},
                                            {"XDG_SESSION_TYPE", "wayland"},
                                            {"QT_QPA_PLATFORM", GetParam().qt_platform}});
  }
};

class WaylandSessionWithX : public WaylandSession {};
TEST_P(WaylandSessionWithX, RunsOnTheSessionsXServer) {
  StartInWaylandSession(session->DisplayName());
  ASSERT_TRUE(program->WaitForMainWindow(15000ms))
      << "no window covers the X screen; exit status "
      << (program->Process().ExitStatus() ? std::to_string(*program->Process().ExitStatus()) : "none (running)")
      << "\n"
      << program->Process().Log();
  EXPECT_EQ(x->WindowName(program->MainWindow()).value_or(""), "Lumiscribe");
}

// The X server of the fixture is only there for the harness: the program is told of none.
class WaylandSessionWithoutX : public WaylandSession {};
TEST_P(WaylandSessionWithoutX, SaysSoInOneLineAndEnds) {
  StartInWaylandSession("");
  ASSERT_TRUE(program->Process().WaitExit(10000ms)) << "still running";
  EXPECT_EQ(program->Process().ExitStatus().value_or(-1), 1);
  const std::string log = program->Process().Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("Wayland"), std::string::npos) << log;
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Platforms, WaylandSessionWithX,
                         ::testing::Values(WaylandCase{"chosen_by_the_toolkit", ""},
                                           WaylandCase{"wayland_asked_for", "wayland"}),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(Platforms, WaylandSessionWithoutX,
                         ::testing::Values(WaylandCase{"chosen_by_the_toolkit", ""},
                                           WaylandCase{"wayland_asked_for", "wayland"}),
                         kCaseName);

class UnderOpenbox : public E2ETest {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.window_manager = true;
    ASSERT_NO_FATAL_FAILURE(Start(o));
  }
};

// openbox sends _KDE_WM_CHANGE_STATE as it manages the window; the program has read it
// once it has handled input sent after the window showed.
TEST_F(UnderOpenbox, TheWindowManagersStateNoticeLeavesNoWarning) {
  ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
  const std::string log = program->Process().Log();
  EXPECT_EQ(log.find("_KDE_WM_CHANGE_STATE"), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
