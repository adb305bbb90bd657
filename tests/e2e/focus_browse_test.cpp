// Keys never go to a window the user cannot see: a window clicked beneath the see-through
// window has the keyboard focus, and leaving browse mode covers it with the frozen picture;
// the program then takes the focus, so what the user types next reaches the program.
#include <X11/keysym.h>

#include "harness/desk.h"
#include "harness/e2e_test.h"
// After GoogleTest: Xlib defines None.
#include "harness/client_window.h"

namespace e2e {
namespace {

class FocusAfterBrowse : public DeskTest {};

TEST_P(FocusAfterBrowse, KeysTypedAfterLeavingBrowseModeMustNotReachTheHiddenWindow) {
  ClientWindow beneath(session->DisplayName(), {300, 200, 400, 300}, 0x405060);
  ASSERT_TRUE(WaitUntil([&] { return x->IsAbove(program->MainWindow(), beneath.Id()); }))
      << "the program's window is not above the other program's";

  HotKey();
  HotKey();  // eraser, then browse
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  const Rect g = x->RootGeometry(beneath.Id());
  x->Click(g.x + g.w / 2, g.y + g.h / 2);
  ASSERT_TRUE(WaitUntil([&] { return beneath.ButtonPresses() == 1; })) << "the click did not reach the window beneath";
  ASSERT_TRUE(WaitUntil([&] { return x->TopLevel(x->Focus()) == x->TopLevel(beneath.Id()); }))
      << "the clicked window never had the keyboard focus";
  x->Tap(XK_a);
  ASSERT_TRUE(WaitUntil([&] { return beneath.KeyPresses(XK_a) == 1; }))
      << "keys typed while browsing miss the window; focus " << x->Focus() << " window " << beneath.Id();

  const long mark = SnapshotMark();
  HotKey();  // pen: the frozen picture covers the window again
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "the hot key did not leave browse mode";
  EXPECT_TRUE(WaitUntil([&] {
    const Window f = x->Focus();
    return f != None && f != PointerRoot && x->TopLevel(f) == x->TopLevel(program->MainWindow());
  })) << "the program did not take the keyboard focus";
  x->Tap(XK_a);
  x->Tap(XK_Return);
  SyncWithProgram();
  EXPECT_EQ(beneath.KeyPresses(XK_a), 1) << "keys typed in pen mode reached the window the picture hides";
  EXPECT_FALSE(program->OtherWindow()) << "taking the focus showed a window (an error box?)";
  EXPECT_TRUE(program->Process().Running());
}
INSTANTIATE_TEST_SUITE_P(Desks, FocusAfterBrowse,
                         ::testing::Values(Desk{"bare", false, false}, Desk{"openbox", true, false}),
                         DeskName);

}  // namespace
}  // namespace e2e
