// The program on XWayland in a headless sway session, over an X11 and a native window: its
// frozen picture is the screen as the compositor shows it, and a later snapshot leaves the
// program's own window out.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <fstream>
#include <string>

#include "screen_picture.h"
#include "support/wait.h"
#include "sway_session.h"

namespace {

using namespace std::chrono_literals;

// The toolbar lies at the screen's top-left corner when the program starts; this holds it.
const QRect kToolbarArea(0, 0, 320, 40);

QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32); }

class XWaylandOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = sway.Start("for_window [class=\"Lumiscribe\"] floating enable, move position 0 0\n");
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
    // The desktop beneath: a window of known pixels (X11) and a terminal (Wayland), side by side.
    desktop = sway.Run({LUMI_WAYLAND_FIXTURE, "--rect", "0,0,1280,800", "--pattern", "1", "--state",
                        sway.File("fixture.state"), "--clicks", sway.File("fixture.clicks"), "--managed",
                        "--server-repaints"},
                       sway.File("fixture.log"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(sway.File("fixture.state")).find("pattern 1") != std::string::npos; },
                          10s))
        << desktop->Log();
    // Its text cursor hidden: the cursor's look follows the keyboard focus, which is not what
    // this test is about.
    terminal = sway.Run({"foot", "sh", "-c", "printf '\\033[?25l'; echo a native client; exec sleep 600"},
                        sway.File("foot.log"));
    ASSERT_TRUE(WaitUntil(
        [&] {
          return sway.RunToEnd({"sh", "-c", "swaymsg -t get_tree > " + sway.File("tree.json")}) == 0 &&
                 ReadFile(sway.File("tree.json")).find("\"app_id\": \"foot\"") != std::string::npos;
        },
        10s))
        << terminal->Log();
    // The screen as it stands, once two pictures in a row agree.
    QImage last;
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (!sway.Grim("before.png")) return false;
          const QImage shot = Load(sway.File("before.png"));
          const bool settled = shot == last;
          last = shot;
          return settled;
        },
        10s, 100ms))
        << "the screen never settled";
    before = Load(sway.File("before.png"));
  }

  // Waits until the screen equals `before` outside the toolbar (and the toolbar shows); the last
  // difference when it never does.
  std::string WaitForScreenAsBefore(std::chrono::milliseconds timeout) {
    std::string difference = "no picture taken";
    WaitUntil(
        [&] {
          if (!sway.Grim("now.png")) return false;
          const QImage now = Load(sway.File("now.png"));
          difference = Differences(now, before, {kToolbarArea, sway.CursorArea()});
          if (difference.empty() && now.pixel(5, 25) == before.pixel(5, 25)) difference = "no toolbar on screen";
          return difference.empty();
        },
        timeout, 50ms);
    return difference;
  }

  SwaySession sway;
  std::unique_ptr<ChildProcess> desktop, terminal;
  QImage before;
};

TEST_F(XWaylandOnSway, TheFrozenPictureIsTheScreenAndALaterOneLeavesTheWindowOut) {
  // sway has a layer shell: X11 named, so that the window goes on XWayland.
  auto program = sway.Run({"env", "QT_QPA_PLATFORM=xcb", LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  EXPECT_EQ(WaitForScreenAsBefore(15s), "") << program->Log();
  ASSERT_TRUE(program->Running()) << program->Log();

  // Ink drawn, then browse mode and back: the new snapshot is taken with the window and its ink
  // on screen, so a window left in the picture leaves the ink in it after the ink is cleared.
  // Across both windows beneath.
  ASSERT_EQ(sway.RunToEnd({"xdotool", "mousemove", "500", "300", "mousedown", "1", "mousemove", "650", "350",
                           "mousemove", "800", "400", "mouseup", "1"}),
            0);
  ASSERT_TRUE(WaitUntil(
      [&] { return sway.Grim("ink.png") && Load(sway.File("ink.png")).pixel(650, 350) != before.pixel(650, 350); },
      5s))
      << "no stroke showed\n"
      << program->Log();
  for (const char* action : {"--browse", "--pen", "--clear"})
    ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, action}), 0) << action << "\n" << program->Log();
  EXPECT_EQ(WaitForScreenAsBefore(5s), "") << program->Log();
  EXPECT_EQ(program->Log().find("Screen capture"), std::string::npos) << program->Log();
}

}  // namespace
