// The program on a HiDPI output (sway's scale 2: each of sway's logical pixels is 2 x 2 of the
// output's). On the overlay the program works in the output's own pixels: the frozen picture is
// the output's copy pixel for pixel, the toolbar has its size in them, a stroke lands exactly
// under the pointer at odd positions too, and in browse mode the input region lies on the ink.
// On XWayland, which sway leaves unscaled, the picture is the output's brought to X's pixels.
// At a fractional scale (1.5) nothing is exact: the picture is resampled twice.
#include <string>
#include <vector>

#include "raster/color.h"
#include "screen_picture.h"
#include "support/wait.h"
#include "sway_desktop.h"

namespace {

using namespace std::chrono_literals;

// Waits until the output shows expected's colours at the points; "" when it does, else the
// points where it did not, last time.
std::string PointsBecome(SwaySession& sway, const QImage& expected, const std::vector<QPoint>& points) {
  std::string wrong;
  WaitUntil(
      [&] {
        const QImage now = sway.Screen();
        wrong.clear();
        for (const QPoint& p : points)
          if (now.isNull() || now.pixel(p) != expected.pixel(p))
            (wrong += ' ').append(std::to_string(p.x())).append(1, ',').append(std::to_string(p.y()));
        return wrong.empty();
      },
      5s, 50ms);
  return wrong;
}

class SwayHiDpi : public SwayDesktop {
 protected:
  SwayHiDpi() { scale = 2; }

  bool FocusBecomes(const std::string& name) {
    return WaitUntil([&] { return sway.FocusedWindow() == name; }, 3s, 20ms);
  }
};

// StartProgram waits until the screen equals grim's picture outside the toolbar's 265 x 31:
// a toolbar laid out in logical pixels would cover twice that each way.
TEST_F(SwayHiDpi, TheFrozenPictureIsTheOutputsAndAStrokeLandsExactlyUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  // Odd positions, between sway's logical pixels, across both windows beneath.
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({121, 251}, {901, 331}, 20), model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the stroke is not where the pointer went";
}

TEST_F(SwayHiDpi, InBrowseModeClicksBesideTheInkReachTheWindowsAndTheInkTakesOne) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  // A solid line (the pen's default width) over both windows.
  const int ink_y = 200;
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({120, ink_y}, {1160, ink_y}, 20), model));
  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(WaitUntil([&] { return !ShowsPenMode(); }, 5s)) << "still in pen mode";

  // Just beside the ink, and where the ink's region would lie if it were read in logical pixels
  // (twice as far from the corner, on both windows); each click moves the focus.
  for (const auto& [where, name] :
       {std::pair{QPoint(300, ink_y + 8), "foot"}, std::pair{QPoint(900, 2 * ink_y), "XTerm"},
        std::pair{QPoint(450, 2 * ink_y), "foot"}, std::pair{QPoint(900, ink_y - 8), "XTerm"}}) {
    ASSERT_EQ(model.Ink().At(where.x(), where.y()), KeyColor) << "ink at " << where.x() << "," << where.y();
    ASSERT_TRUE(sway.Click(where.x(), where.y()));
    EXPECT_TRUE(FocusBecomes(name)) << "a click at " << where.x() << "," << where.y() << " did not reach " << name
                                    << "; the focus is on \"" << sway.FocusedWindow() << "\"";
  }

  // A right click on the ink over foot is the program's: back to pen mode.
  const QPoint on_ink(301, ink_y + 1);
  ASSERT_NE(model.Ink().At(on_ink.x(), on_ink.y()), KeyColor);
  ASSERT_TRUE(sway.Click(on_ink.x(), on_ink.y(), 3));
  EXPECT_TRUE(WaitUntil([&] { return ShowsPenMode(); }, 5s)) << "the right click on the ink did not reach the program";
  EXPECT_NE(sway.FocusedWindow(), "foot") << "the right click on the ink reached foot";
}

// The open list's entries lie 20 of the screen's pixels apart (OpenSwatchList), and when it
// closes no pixel of it stays behind on screen.
TEST_F(SwayHiDpi, TheSwatchListOpensAtTheScreensPixelsAndLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  const auto red = OpenSwatchList(4);
  ASSERT_TRUE(red) << "the swatch list did not open on screen with its entries";
  ASSERT_TRUE(sway.Click(red->x(), red->y()));
  model.Form().cbCOlor.UserSelect(4);
  // Off the toolbar: the theme's arrow there is drawn at the output's scale, larger than the
  // program's own cursors.
  ASSERT_TRUE(sway.PointerMove(700, 700));
  ASSERT_EQ(ScreenBecomes(desktop), "") << "the list did not close";
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({201, 201}, {501, 261}, 20), model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the stroke is not red";
}

// The compositor shows XWayland's window at twice its pixels, smoothed at the edges of colours:
// inside a patch of one colour, the frozen picture shows the desktop's colour there.
TEST_F(SwayHiDpi, OnXWaylandTheFrozenPictureIsTheOutputBroughtToTheXScreensPixels) {
  // sway has a layer shell: X11 named, so that the window goes on XWayland.
  program = sway.Run({"env", "QT_QPA_PLATFORM=xcb", LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  const std::vector<QPoint> inside{kFoot.center(), kXterm.center(), {640, 600}, {1000, 700}};
  // The window's picture replaces the desktop's: a colour the desktop has nowhere shows first.
  const QRgb panel = 0xFF000000u | ColorToRgb(clMedGray);
  ASSERT_TRUE(WaitUntil([&] { return sway.Screen().pixel(8, 30) == panel; }, 15s)) << "no toolbar\n" << program->Log();
  const std::string wrong = PointsBecome(sway, desktop, inside);
  EXPECT_EQ(wrong, "") << "the picture differs from the desktop at" << wrong << "\n" << program->Log();
  EXPECT_EQ(program->Log().find("Screen capture"), std::string::npos) << program->Log();
}

// sway announces scale 1.5 as 2: the overlay's pixels are 1706 x 1066 on the 1280 x 800 output,
// which the compositor shows at 3/4. The picture is the output's resampled to them, and back by
// the compositor: no error, and inside patches of one colour the desktop's colour.
TEST(SwayFractionalScale, TheFrozenPictureIsTheOutputResampledWithoutAnError) {
  SwaySession sway;
  const std::string skip = sway.Start("output HEADLESS-1 scale 1.5\n");
  ASSERT_FALSE(::testing::Test::HasFailure());
  if (!skip.empty()) GTEST_SKIP() << skip;
  const auto foot = sway.Run({"foot", "sh", "-c", "printf '\\033[?25l'; exec sleep 600"}, sway.File("foot.log"));
  ASSERT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == "foot"; }, 10s)) << foot->Log();
  QImage desktop, last;
  ASSERT_TRUE(WaitUntil(
      [&] {
        desktop = sway.Screen();
        const bool same = !desktop.isNull() && desktop == last;
        last = desktop;
        return same;
      },
      10s, 100ms));
  const auto program = sway.Run({LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  const QRgb panel = 0xFF000000u | ColorToRgb(clMedGray);
  ASSERT_TRUE(WaitUntil([&] { return sway.Screen().pixel(4, 10) == panel; }, 15s)) << "no toolbar\n" << program->Log();
  // foot tiles the whole output: its text-less middle, and a corner away from the toolbar.
  const std::vector<QPoint> inside{{640, 400}, {1100, 700}};
  const std::string wrong = PointsBecome(sway, desktop, inside);
  EXPECT_EQ(wrong, "") << "the picture differs from the desktop at" << wrong << "\n" << program->Log();
  EXPECT_EQ(program->Log().find("Screen capture"), std::string::npos) << program->Log();
}

}  // namespace
