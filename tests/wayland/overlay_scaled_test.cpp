// The overlay on an output of scale 2 (a 1280 x 800 output of 640 x 400 in the compositor's
// units): the picture is still the screen's pixels one for one, the surface hides whole for a
// snapshot, and browse mode's input region lies where the toolbar is, not twice as far out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen_picture.h"
#include "support/wait.h"
#include "sway_session.h"

namespace {

using namespace std::chrono_literals;

// The toolbar, drawn at twice its size, and the pointer's corner where it starts.
const QRect kToolbarTwice(0, 0, 640, 80);
const QRect kCursorStart(SwaySession::kWidth - 64, SwaySession::kHeight - 64, 64, 64);

class OverlayScaled : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = sway.Start("output HEADLESS-1 scale 2\n");
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
    // Two terminals side by side; the right one, opened last, has the focus.
    for (const char* side : {"left", "right"}) {
      terminals.push_back(sway.Run({"foot", "--app-id", side, "sh", "-c",
                                    "printf '\\033[?25l'; seq 40; exec sleep 600"},
                                   sway.File(std::string(side) + ".log")));
      ASSERT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == side; }, 10s)) << terminals.back()->Log();
    }
    QImage last;
    ASSERT_TRUE(WaitUntil(
        [&] {
          const QImage now = sway.Screen();
          const bool same = !now.isNull() && now == last;
          last = now;
          return same;
        },
        10s, 100ms));
    desktop = last;
  }

  // Waits until the screen equals `expected` outside the toolbar and the pointer; the last
  // difference when it never does.
  std::string ScreenBecomes(const QImage& expected) {
    std::string difference = "no picture";
    WaitUntil(
        [&] {
          difference = Differences(sway.Screen(), expected, {kToolbarTwice, kCursorStart, sway.CursorArea()});
          return difference.empty();
        },
        5s, 20ms);
    return difference;
  }

  SwaySession sway;
  std::vector<std::unique_ptr<ChildProcess>> terminals;
  std::unique_ptr<ChildProcess> program;
  QImage desktop;
};

TEST_F(OverlayScaled, PixelsOneForOneAndTheInputRegionInTheCompositorsUnits) {
  program = sway.Run({LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  ASSERT_TRUE(WaitUntil([&] { return sway.Screen().pixel(5, 5) != desktop.pixel(5, 5); }, 15s))
      << "no toolbar showed\n" << program->Log();
  EXPECT_EQ(ScreenBecomes(desktop), "") << program->Log();

  // Browse mode and back: the fresh snapshot leaves the whole surface out.
  ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--browse"}), 0);
  ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--pen"}), 0);
  ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--clear"}), 0);
  EXPECT_EQ(ScreenBecomes(desktop), "") << program->Log();

  // Browse mode: below the toolbar, though within twice its extent, a click reaches the left
  // terminal, which takes the focus from the right one.
  ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--browse"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == "right"; }, 5s)) << sway.FocusedWindow();
  ASSERT_TRUE(sway.Click(300, 100));
  EXPECT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == "left"; }, 5s))
      << "the click stayed on the overlay; " << sway.FocusedWindow() << " has the focus";
  EXPECT_TRUE(program->Running()) << program->Log();
}

}  // namespace
