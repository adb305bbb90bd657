// Copy: the clipboard's picture is the screen's picture; with Shift, the ink layer.
#include <X11/keysym.h>

#include "harness/clipboard.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Copy : public E2ETest {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.display = 80;
    ASSERT_NO_FATAL_FAILURE(Start(o));
  }
  ::testing::AssertionResult ClipboardBecomes(const Image& expected) {
    Difference last{-2, "nothing on the clipboard"};
    const bool ok = WaitUntil(
        [&] {
          const auto clip = ReadClipboardImage(session->DisplayName(), dir.Path());
          if (!clip) return false;
          last = Compare(*clip, expected);
          return last.count == 0;
        },
        10000ms, 100ms);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << last.count << " pixels differ, first " << last.first.value_or("?");
  }
};

TEST_F(Copy, ClipboardHoldsThePictureOrWithShiftTheInkLayer) {
  Stroke(Line({100, 150}, {500, 260}, 10));
  ASSERT_NO_FATAL_FAILURE(PickSwatch(9));  // half-tone aqua
  Stroke(Line({200, 400}, {600, 380}, 12));
  const Image screen = x->Capture();
  Image picture = screen, ink(W(), H(), KeyColor);
  for (int y = 0; y < H(); ++y)
    for (int x0 = 0; x0 < W(); ++x0) {
      if (Toolbar().Contains(x0, y)) picture.Set(x0, y, FixturePattern(1, x0, y));
      else if (screen.At(x0, y) != FixturePattern(1, x0, y)) ink.Set(x0, y, screen.At(x0, y));
    }

  ClickPanel(kCopyButton);
  EXPECT_TRUE(ClipboardBecomes(picture)) << "copy";

  x->KeyDown(XK_Shift_R);
  ClickPanel(kCopyButton);
  x->KeyUp(XK_Shift_R);
  EXPECT_TRUE(ClipboardBecomes(ink)) << "copy with Shift";
}

}  // namespace
}  // namespace e2e
