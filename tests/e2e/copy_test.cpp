// Copy: the clipboard's picture is the screen's picture; with Shift, the ink layer.
#include <X11/keysym.h>

#include "harness/clipboard.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Copy : public BareServerTest {};

TEST_F(Copy, ClipboardHoldsThePictureOrWithShiftTheInkLayer) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 150}, {500, 260}, 10), 1, &model);
  ASSERT_NO_FATAL_FAILURE(PickSwatch(9, &model));  // half-tone aqua
  Stroke(Line({200, 400}, {600, 380}, 12), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the strokes";

  // Shift counts when the click is handled: hold it until the clipboard has changed.
  x->KeyDown(XK_Shift_R);
  ClickPanel(kCopyButton);
  EXPECT_TRUE(ClipboardBecomes(model.Ink())) << "copy with Shift";
  x->KeyUp(XK_Shift_R);

  ClickPanel(kCopyButton);
  EXPECT_TRUE(ClipboardBecomes(model.Picture())) << "copy";

  // In browse mode the picture is the ink on the key colour: the live desktop is not in it.
  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  ClickPanel(kCopyButton);
  EXPECT_TRUE(ClipboardBecomes(model.Ink())) << "copy in browse mode";
}

}  // namespace
}  // namespace e2e
