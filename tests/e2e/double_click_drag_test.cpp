// A double click on the picture clears the ink; held on, its second press draws a line from
// where the double click was, as a press and drag there would.
#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

using DoubleClickDrag = BareServerTest;

TEST_F(DoubleClickDrag, LineStartsAtTheDoubleClick) {
  CoreModel model(FixtureImage(1, W(), H()));
  const Point at{300, 400};
  x->MoveTo(at.x, at.y);
  model.Move(at.x, at.y, 0);
  x->Click(at.x, at.y, 1);
  x->ButtonDown(1);
  model.Down(mbLeft, at.x, at.y);
  model.Up(mbLeft, at.x, at.y);
  model.Form().Image1.DblClick();
  model.Form().Image1.MouseDown(mbLeft, ssLeft | ssDouble, at.x, at.y);
  for (const Point& p : Line({at.x + 40, at.y}, {at.x + 200, at.y}, 20)) {
    x->MoveTo(p.x, p.y);
    model.Move(p.x, p.y, ssLeft);
  }
  x->ButtonUp(1);
  model.Up(mbLeft, at.x + 200, at.y);
  ASSERT_NO_FATAL_FAILURE(SyncWithProgram());

  EXPECT_TRUE(ScreenBecomes(model.Picture()));
  // Ink between the double click and the first move, 40 pixels on; the solid pen's round
  // end reaches 4 pixels around the line's start.
  const Image shown = x->Capture({at.x - 5, at.y, 36, 1});
  for (int dx : {0, 10, 30}) EXPECT_EQ(shown.At(5 + dx, 0), SwatchColor(0)) << dx;
  EXPECT_NE(shown.At(0, 0), SwatchColor(0));
}

}  // namespace
}  // namespace e2e
