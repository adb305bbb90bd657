// The hot key follows the keyboard: when Tab moves to another key while the program runs,
// Shift and the new key switch modes, and the old key goes back to the other programs.
#include <vector>

#include "harness/e2e_test.h"
// Xlib after the tests' headers: its macros (None, Bool ...) would break GoogleTest's.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace e2e {
namespace {

int g_grab_errors = 0;
int CountError(Display*, XErrorEvent*) {
  ++g_grab_errors;
  return 0;
}

// Gives the key the one keysym (as xmodmap's "keycode N = sym" does).
void MapKey(Display* d, KeyCode code, KeySym sym) {
  int per_code = 0;
  KeySym* now = XGetKeyboardMapping(d, code, 1, &per_code);
  XFree(now);
  std::vector<KeySym> syms(static_cast<std::size_t>(per_code), sym);
  XChangeKeyboardMapping(d, code, per_code, syms.data(), 1);
  XSync(d, False);
}

// True when no other client holds Shift and the key (with no lock key on).
bool ShiftKeyFree(Display* d, Window root, KeyCode code) {
  g_grab_errors = 0;
  XErrorHandler before = XSetErrorHandler(CountError);
  XGrabKey(d, code, ShiftMask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
  const bool free = g_grab_errors == 0;
  if (free) XUngrabKey(d, code, ShiftMask, root);
  XSync(d, False);
  XSetErrorHandler(before);
  return free;
}

void ShiftTap(Display* d, KeyCode code) {
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), False, CurrentTime);
  XSync(d, False);
}

struct Remap {
  const char* name;
  bool window_manager;
};
void PrintTo(const Remap& r, std::ostream* os) { *os << r.name; }

class KeyboardRemap : public E2ETest, public ::testing::WithParamInterface<Remap> {};

TEST_P(KeyboardRemap, ShiftTabWorksOnTheKeyTabMovedToAndTheOldKeyIsFreed) {
  ServerOptions o;
  o.window_manager = GetParam().window_manager;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  Display* d = x->Dpy();
  const KeyCode old_tab = XKeysymToKeycode(d, XK_Tab), new_tab = XKeysymToKeycode(d, XK_F12);
  ASSERT_NE(old_tab, 0);
  ASSERT_NE(new_tab, 0);
  ASSERT_FALSE(ShiftKeyFree(d, x->Root(), old_tab)) << "the program does not hold Shift+Tab at the start";

  MapKey(d, new_tab, XK_Tab);
  MapKey(d, old_tab, XK_F13);
  // The program reads the keymap's change before the pointer moves that follow it. (Probing the
  // grab before that could take the key from under the program's own grab.)
  SyncWithProgram();
  EXPECT_FALSE(ShiftKeyFree(d, x->Root(), new_tab)) << "the program did not take Shift and the key Tab moved to";
  EXPECT_TRUE(ShiftKeyFree(d, x->Root(), old_tab)) << "Shift and the old key (now F13) are still swallowed";

  ShiftTap(d, new_tab);  // eraser
  ShiftTap(d, new_tab);  // browse
  EXPECT_TRUE(WaitSeeThrough(true)) << "Shift and the new Tab key do not cycle the modes";
  EXPECT_TRUE(program->Process().Running());
}
INSTANTIATE_TEST_SUITE_P(Sessions, KeyboardRemap,
                         ::testing::Values(Remap{"bare", false}, Remap{"openbox", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
