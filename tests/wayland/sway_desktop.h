#pragma once
// The desktop the program's sway tests start on: a headless sway session of the test's own
// with a native terminal (foot) and an X11 terminal (xterm) placed side by side, both with
// their text cursor hidden so that neither changes when the focus moves. The program runs as a
// session's program does: WAYLAND_DISPLAY and DISPLAY set.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/core_model.h"
#include "sway_session.h"

class SwayDesktop : public ::testing::Test {
 protected:
  // Where the windows lie (xterm's size rounded down to its cells), and the toolbar's panel when
  // the program starts.
  static constexpr QRect kFoot{80, 120, 520, 320}, kXterm{680, 120, 520, 320};
  static constexpr QRect kToolbar{0, 0, 265, 31};
  // Points on the toolbar's controls, in output coordinates while the panel lies at (0, 0).
  static constexpr QPoint kQuitButton{17 + 15, 3 + 13}, kCopyButton{47 + 15, 3 + 13},
      kColorList{78 + 27, 3 + 13}, kWidthList{133 + 26, 3 + 13};

  void SetUp() override;
  // The output's scale, set by a fixture's constructor: the windows lie at the same device
  // pixels at every scale (kFoot, kXterm), and sway places them in its logical ones.
  int scale = 1;
  void TearDown() override;

  // Starts the program and waits until it shows the desktop's picture as the test found it.
  // Use with ASSERT_NO_FATAL_FAILURE.
  void StartProgram();
  // The program again from another process (--next-mode, --copy): true when it ended with 0.
  bool Tell(const std::string& option);

  // Waits until the output, outside the toolbar, the cursor (where it is, and where it was in
  // the desktop's picture) and `excluded`, equals expected; "" when it does, else the last
  // difference.
  std::string ScreenBecomes(const QImage& expected, std::vector<QRect> excluded = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until two pictures of the output in a row agree, and returns the second.
  QImage SettledScreen();

  // A press at the first point, moves through the others and a release at the last, each
  // move shown on screen before the next: the same events go to the model. The points go
  // rightwards or downwards, 20 pixels apart or more.
  void Stroke(const std::vector<QPoint>& points, e2e::CoreModel& model, int button = 1);
  static std::vector<QPoint> Line(QPoint a, QPoint b, int step);

  // Opens the swatch list with a click and returns the centre of entry `index` once the open
  // list shows its entries (20 pixels apart, each a bar of its colour; the list may slide open);
  // null when it does not.
  std::optional<QPoint> OpenSwatchList(int index);

  // Whether the compositor's tree holds a window of the program's: it has none when every piece
  // of it shows inside its overlay surface.
  bool ProgramHasAWindow() { return !sway.WindowRect("lumiscribe").isNull() || !sway.WindowRect("Lumiscribe").isNull(); }

  // Whether the toolbar shows pen mode: the swatch list shows its (blue) swatch. It shows none
  // in the other modes, and shows it again once a fresh snapshot is in the picture.
  bool ShowsPenMode();

  // Moves a window beneath (by its sway criteria, to a place in device pixels) so the live
  // desktop changes; waits for it.
  void MoveWindow(const std::string& criteria, QPoint to);
  // A rectangle of the output's device pixels in sway's logical ones.
  QRect Logical(QRect device) const;

  SwaySession sway;
  std::unique_ptr<ChildProcess> foot, xterm, program;
  QImage desktop;  // grim's picture of the desktop before the program started

 private:
  QRect desktop_cursor_;  // where the cursor lay in that picture
};
