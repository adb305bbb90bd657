// The compositor's copy of its output on a headless sway of the test's own: the pixels of the
// screen exactly, as grim sees them too, and the program's snapshot taken that way.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wayland/screencopy_capture.h"
#include "support/wait.h"
#include "sway_session.h"

namespace {

using namespace std::chrono_literals;

// The session's output: 1280 x 800, nothing on it but its background and the cursor.
constexpr int kWidth = 1280, kHeight = 800;
constexpr TColor kBackground = ColorOfChannels(0x33, 0x66, 0x99);

// The pixels of dest outside `excluded` that differ from `expected`, as "N pixels, first at
// x,y: 0x..."; "" when none.
template <class Expected>
std::string Differences(const TBitmap& dest, Expected&& expected, QRect excluded) {
  int count = 0;
  std::string first;
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x) {
      const TColor want = expected(x, y), got = ToColor(dest.ScanLine(y)[x]);
      if (got != want && !excluded.contains(x, y) && count++ == 0)
        first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) + " != " + std::to_string(want);
    }
  return count ? std::to_string(count) + " pixels, first at " + first : "";
}

class ScreencopyOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = sway.Start("");
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
  }

  // The socket the session's clients are given.
  std::string WaylandSocket() {
    const auto printenv = sway.Run({"printenv", "WAYLAND_DISPLAY"}, sway.File("socket.txt"));
    EXPECT_TRUE(printenv->WaitExit(10s));
    std::string socket = ReadFile(sway.File("socket.txt"));
    socket.erase(socket.find_last_not_of("\n") + 1);
    return socket;
  }

  SwaySession sway;
};

TEST_F(ScreencopyOnSway, TheCopyHoldsExactlyTheScreenAsGrimSeesIt) {
  ScreencopyCapture capture(WaylandSocket());
  TBitmap shot(kWidth, kHeight);
  // The background is a client of sway's (swaybg): it shows once that client has drawn.
  std::string difference = "no capture";
  WaitUntil(
      [&] {
        try {
          capture.Capture(shot);
        } catch (const std::runtime_error& error) {
          difference = error.what();
          return false;
        }
        difference = Differences(shot, [](int, int) { return kBackground; }, sway.CursorArea());
        return difference.empty();
      },
      10s, 50ms);
  ASSERT_EQ(difference, "") << "against the background colour";

  ASSERT_TRUE(sway.Grim("grim.png"));
  const QImage grim = QImage(QString::fromStdString(sway.File("grim.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(grim.size(), QSize(kWidth, kHeight));
  EXPECT_EQ(Differences(shot, [&](int x, int y) { return RgbToColor(grim.pixel(x, y)); }, QRect()), "")
      << "against grim";

  // The time of one capture, for the log (not a limit): the median of 20.
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    capture.Capture(shot);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::cout << "screencopy of " << kWidth << " x " << kHeight << ": median " << (ms[9] + ms[10]) / 2 << " ms, range "
            << ms.front() << "-" << ms.back() << " ms over 20 captures\n";
  RecordProperty("capture_median_ms", std::to_string((ms[9] + ms[10]) / 2));
}

TEST_F(ScreencopyOnSway, TheProgramsSnapshotIsTheCompositorsCopy) {
  // The protocol's messages in the program's log: the copy it was sent, if it asked for one.
  const auto program = sway.Run({"env", "WAYLAND_DEBUG=1", LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  const std::regex copied(R"(zwlr_screencopy_frame_v1@[0-9]+\.ready\()");
  EXPECT_TRUE(WaitUntil([&] { return std::regex_search(ReadFile(sway.File("program.log")), copied); }, 15s, 50ms))
      << program->Log();
}

}  // namespace
