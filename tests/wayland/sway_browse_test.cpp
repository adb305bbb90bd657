// Browse mode in a sway session, reached with --next-mode from another process: the live
// desktop shows through every pixel but the ink, clicks beside the ink reach the native and the
// X11 window beneath, the ink takes a right click, and leaving browse mode takes a fresh
// picture of the desktop.
#include "raster/color.h"
#include "screen_picture.h"
#include "support/wait.h"
#include "sway_desktop.h"

namespace {

using namespace std::chrono_literals;

class SwayBrowse : public SwayDesktop {
 protected:
  // The picture with the ink's pixels over it.
  static QImage WithInk(const QImage& picture, const e2e::Image& ink) {
    e2e::Image out = ToModelImage(picture);
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x)
        if (ink.At(x, y) != KeyColor) out.Set(x, y, ink.At(x, y));
    return ToPicture(out);
  }

  // Waits until sway's focus is on the window of that app_id or class.
  bool FocusBecomes(const std::string& name) {
    return WaitUntil([&] { return sway.FocusedWindow() == name; }, 3s, 20ms);
  }
};

TEST_F(SwayBrowse, TheDesktopShowsAndTakesClicksBesideTheInkWhichTakesARightClick) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  // Ink across both windows, with room above it on each.
  const QPoint ink{300, 380};
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({120, ink.y()}, {1160, ink.y()}, 20), model));

  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(Tell("--next-mode"));
  model.Form().NextMode();
  model.Form().NextMode();
  ASSERT_TRUE(WaitUntil([&] { return !ShowsPenMode(); }, 5s)) << "still in pen mode";
  EXPECT_EQ(ScreenBecomes(WithInk(desktop, model.Ink())), "") << "browse mode does not show the desktop and the ink";

  // Beside the ink, the clicks reach the windows beneath: sway gives them the focus.
  for (const auto& [where, name] : {std::pair{QPoint(900, 300), "XTerm"}, std::pair{QPoint(300, 300), "foot"},
                                    std::pair{QPoint(900, 250), "XTerm"}}) {
    ASSERT_TRUE(sway.Click(where.x(), where.y()));
    EXPECT_TRUE(FocusBecomes(name)) << "a click at " << where.x() << "," << where.y() << " did not reach " << name
                                    << "; the focus is on \"" << sway.FocusedWindow() << "\"";
  }

  // A right click on the ink over foot is the program's: back to pen mode, and foot gets no
  // focus. The snapshot it takes holds the cursor where the click was.
  ASSERT_TRUE(sway.Click(ink.x(), ink.y(), 3));
  const QRect cursor_in_snapshot = sway.CursorArea();
  model.Down(mbRight, ink.x(), ink.y());
  model.Up(mbRight, ink.x(), ink.y());
  ASSERT_TRUE(model.Form().IsPenMode());
  ASSERT_TRUE(WaitUntil([&] { return ShowsPenMode(); }, 5s)) << "the right click on the ink did not give pen mode";
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({200, 200}, {500, 220}, 20), model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture()), {cursor_in_snapshot}), "")
      << "the pen does not draw after the right click";
  EXPECT_NE(sway.FocusedWindow(), "foot") << "the right click on the ink reached foot";
}

TEST_F(SwayBrowse, LeavingBrowseModeTakesAFreshPicture) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(WaitUntil([&] { return !ShowsPenMode(); }, 5s)) << "still in pen mode";

  // The desktop changes while the program browses, and the change shows at once: xterm's
  // white where the background was.
  const QPoint moved{680, 450}, inside{200, 200};
  ASSERT_NO_FATAL_FAILURE(MoveWindow("[class=\"XTerm\"]", moved));
  const QImage live = sway.GrimPicture("live.png");
  ASSERT_NE(desktop.pixel(moved + inside), desktop.pixel(kXterm.topLeft() + inside));
  EXPECT_EQ(live.pixel(moved + inside), desktop.pixel(kXterm.topLeft() + inside)) << "the moved xterm does not show";

  // Back to pen: the picture is the desktop as it was then, and stays so when xterm goes back.
  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(WaitUntil([&] { return ShowsPenMode(); }, 5s)) << "not back in pen mode";
  ASSERT_NO_FATAL_FAILURE(MoveWindow("[class=\"XTerm\"]", kXterm.topLeft()));
  EXPECT_EQ(ScreenBecomes(live), "") << "the picture is not the fresh one";
}

}  // namespace
