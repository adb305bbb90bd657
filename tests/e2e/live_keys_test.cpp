// The loupe follows the Ctrl keys as the keyboard holds them at each move, not the modifier
// state that the move carries: the two part where a Ctrl key is not mapped to the Control
// modifier.
#include <chrono>

#include "harness/e2e_test.h"

// After the test headers: Xlib's macros would break GoogleTest's.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace e2e {
namespace {

class LiveKeys : public BareServerTest {
 protected:
  // Takes the left Ctrl key out of the Control modifier: pressing it then sets no modifier
  // bit in the pointer's events. The server refuses while a key of the map is down.
  bool LeftCtrlOutsideControl() {
    Display* d = x->Dpy();
    const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
    if (!ctrl) return false;
    XModifierKeymap* map = XGetModifierMapping(d);
    map = XDeleteModifiermapEntry(map, ctrl, ControlMapIndex);
    int result = MappingBusy;
    WaitUntil([&] { return (result = XSetModifierMapping(d, map)) != MappingBusy; }, 3000ms);
    XFreeModifiermap(map);
    return result == MappingSuccess;
  }

  bool LoupeFrameAt(Point p) {
    const Image row = x->Capture({p.x - 125, p.y, 250, 1});
    return row.At(0, 0) == clBlack && row.At(249, 0) == clBlack;
  }
};

TEST_F(LiveKeys, LoupeShowsForACtrlKeyOutsideTheControlModifier) {
  ASSERT_TRUE(LeftCtrlOutsideControl());
  const Point p{400, 300};
  x->KeyDown(XK_Control_L);
  x->MoveTo(p.x, p.y);
  EXPECT_TRUE(WaitUntil([&] { return LoupeFrameAt(p); }, 3000ms)) << "no loupe with the left Ctrl key down";
  x->KeyUp(XK_Control_L);
  x->MoveTo(p.x + 1, p.y);
  EXPECT_TRUE(WaitUntil([&] { return !LoupeFrameAt(p); }, 3000ms)) << "the loupe stays with no Ctrl key down";
}

}  // namespace
}  // namespace e2e
