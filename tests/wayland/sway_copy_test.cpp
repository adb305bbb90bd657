// Copy in a sway session: the toolbar's copy button and --copy from another process put the
// picture on the screen (the desktop's picture with the ink) on the clipboard, which a native
// client reads as image/png; with Shift held, the ink layer alone.
#include "screen_picture.h"
#include "support/wait.h"
#include "sway_desktop.h"

namespace {

using namespace std::chrono_literals;

class SwayCopy : public SwayDesktop {
 protected:
  // Waits until wl-paste reads the clipboard's PNG as expected; "" when it does, else the last
  // difference.
  std::string ClipboardBecomes(const QImage& expected) {
    std::string difference = "nothing pasted";
    WaitUntil(
        [&] {
          const std::string png = sway.File("pasted.png");
          if (sway.RunToEnd({"sh", "-c", "wl-paste -t image/png > " + png}) != 0) return false;
          const QImage pasted(QString::fromStdString(png), "PNG");
          difference = pasted.isNull() ? "no PNG pasted" : Differences(pasted, expected);
          return difference.empty();
        },
        5s, 50ms);
    return difference;
  }
};

TEST_F(SwayCopy, TheButtonAndTheCommandCopyThePictureOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({200, 200}, {900, 300}, 20), model));
  ASSERT_EQ(ScreenBecomes(ToPicture(model.Picture())), "");

  ASSERT_TRUE(sway.Click(kCopyButton.x(), kCopyButton.y()));
  EXPECT_EQ(ClipboardBecomes(ToPicture(model.Picture())), "") << "the copy button";

  ASSERT_NO_FATAL_FAILURE(Stroke(Line({200, 600}, {900, 620}, 20), model));
  ASSERT_TRUE(Tell("--copy"));
  EXPECT_EQ(ClipboardBecomes(ToPicture(model.Picture())), "") << "--copy";
}

// Shift is read from the keyboard the program's surface has: held, the copy is the ink alone.
TEST_F(SwayCopy, WithShiftHeldTheButtonCopiesTheInkLayer) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({200, 200}, {900, 300}, 20), model));
  ASSERT_TRUE(sway.Key("Shift_L", true));
  ASSERT_TRUE(sway.Click(kCopyButton.x(), kCopyButton.y()));
  // Shift counts when the click is handled: held until the clipboard has changed.
  EXPECT_EQ(ClipboardBecomes(ToPicture(model.Ink())), "") << "copy with Shift";
  ASSERT_TRUE(sway.Key("Shift_L", false));
}

}  // namespace
