// The moves of a held stroke: what they draw, with Shift or Ctrl held too, must be exactly
// what the drawing core draws for the same events, loupe included, and a stroke must still
// be told from a double click.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "harness/core_model.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

// The drawing core beside the program, with the keys the test holds: every event carries them,
// as the program's do.
class KeyedModel : public CoreModel {
 public:
  using CoreModel::CoreModel;
  void Down(Point p) { Form().Image1.MouseDown(mbLeft, ssLeft | HeldKeys(), p.x, p.y); }
  void Move(Point p, TShiftState buttons) { Form().Image1.MouseMove(buttons | HeldKeys(), p.x, p.y); }
  void Up(Point p) { Form().Image1.MouseUp(mbLeft, HeldKeys(), p.x, p.y); }
  // The second press of a double click, as the picture passes it on.
  void DoubleDown(Point p) {
    Form().Image1.DblClick();
    Form().Image1.MouseDown(mbLeft, ssLeft | ssDouble | HeldKeys(), p.x, p.y);
  }
};

// Where SyncWithProgram leaves the pointer, without Ctrl: the loupe hidden.
constexpr Point kAfterSync{851, 650};

class HeldStroke : public BareServerTest {
 protected:
  // Waits until the screen around p differs from before; each move then arrives on its own.
  void AwaitChange(Point p, const std::function<void()>& act) {
    const int r = 24;
    const int x0 = std::clamp(p.x - r, 0, W() - 1), y0 = std::clamp(p.y - r, 0, H() - 1);
    const Rect around{x0, y0, std::min(2 * r + 1, W() - x0), std::min(2 * r + 1, H() - y0)};
    const Image before = x->Capture(around);
    act();
    EXPECT_TRUE(WaitUntil([&] { return Compare(x->Capture(around), before).count != 0; }, 3000ms))
        << "the screen did not change around (" << p.x << "," << p.y << ")";
  }
};

TEST_F(HeldStroke, DrawsWhatTheCoreDrawsWithShiftOrCtrlHeld) {
  KeyedModel model(FixtureImage(1, W(), H()));
  struct Case {
    const char* keys;
    unsigned long keysym;  // 0: none
    bool shift, ctrl;
    Point from, to;
  };
  const Case cases[] = {
      {"no key", 0, false, false, {120, 140}, {520, 250}},
      {"Shift", XK_Shift_L, true, false, {140, 330}, {560, 420}},
      {"Ctrl", XK_Control_L, false, true, {160, 520}, {600, 610}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    if (c.keysym) x->KeyDown(c.keysym);
    model.HoldKeys(c.shift, c.ctrl);
    x->MoveTo(c.from.x, c.from.y);
    model.Move(c.from, 0);
    // With Ctrl the loupe comes to the start first; under it the press shows nothing.
    ASSERT_TRUE(ScreenBecomes(model.Screen())) << "before the press";
    if (c.ctrl) {
      x->ButtonDown(1);
    } else {
      AwaitChange(c.from, [&] { x->ButtonDown(1); });
    }
    model.Down(c.from);
    const std::vector<Point> points = Line(c.from, c.to, 11);
    for (size_t i = 1; i < points.size(); ++i) {
      AwaitChange(points[i], [&] { x->MoveTo(points[i].x, points[i].y); });
      model.Move(points[i], ssLeft);
    }
    EXPECT_TRUE(ScreenBecomes(model.Screen())) << "the stroke still held";
    x->ButtonUp(1);
    model.Up(c.to);
    if (c.keysym) x->KeyUp(c.keysym);
    model.HoldKeys(false, false);
    ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
    model.Move(kAfterSync, 0);
    EXPECT_TRUE(ScreenBecomes(model.Screen())) << "the stroke released";
  }
}

// Qt forgets a press for double clicks only when it sees the pointer go far from it; a
// second click soon after a stroke that ends where it began must not clear the ink.
// That holds only if the click comes within Qt's double-click interval of the stroke's press,
// and only if two quick clicks do clear the ink here: both are checked, or the pass means nothing.
TEST_F(HeldStroke, ClickRightAfterAStrokeBackToItsStartIsNoDoubleClick) {
  // Qt's own default; nothing on the test's X server sets another.
  constexpr auto kQtDoubleClickInterval = 400ms;
  KeyedModel model(FixtureImage(1, W(), H()));
  const Point a{400, 300};
  const Point path[] = {{460, 300}, {430, 350}, a};
  x->MoveTo(a.x, a.y);
  model.Move(a, 0);
  const auto before_press = std::chrono::steady_clock::now();
  AwaitChange(a, [&] { x->ButtonDown(1); });
  model.Down(a);
  for (const Point& p : path) {
    AwaitChange(p, [&] { x->MoveTo(p.x, p.y); });
    model.Move(p, ssLeft);
  }
  x->ButtonUp(1);
  model.Up(a);
  x->Click(a.x, a.y, 1);
  // The server stamped both presses between these two readings (Click returns once it has
  // handled the click), so they lie at most this far apart.
  const auto presses_apart = std::chrono::steady_clock::now() - before_press;
  model.Down(a);
  model.Up(a);
  ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
  model.Move(kAfterSync, 0);
  EXPECT_TRUE(ScreenBecomes(model.Screen())) << "the triangle must stay";

  // The control: two clicks at one spot in quick succession are a double click, which clears
  // the ink (the second press comes too soon after the clear to draw).
  x->Click(a.x, a.y, 1);
  x->Click(a.x, a.y, 1);
  model.Move(a, 0);
  model.Down(a);
  model.Up(a);
  model.DoubleDown(a);
  model.Up(a);
  ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
  model.Move(kAfterSync, 0);
  EXPECT_TRUE(ScreenBecomes(model.Screen())) << "two quick clicks must clear the ink";

  if (presses_apart >= kQtDoubleClickInterval)
    GTEST_SKIP() << "the click came "
                 << std::chrono::duration_cast<std::chrono::milliseconds>(presses_apart).count()
                 << " ms after the stroke's press, past the double-click interval: no double click was possible";
}

}  // namespace
}  // namespace e2e
