// Stay on top without a window manager: another program that raises its window, or circulates
// the root's windows, must not stay above the program; the closing question stays above it;
// another window that wants the top as much is left there after a few rounds, and nothing loops.
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"
// After GoogleTest: Xlib defines None.
#include "harness/client_window.h"

namespace e2e {
namespace {

class Stacking : public E2ETest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Start(ServerOptions{}));
    other_ = std::make_unique<ClientWindow>(session->DisplayName(), Rect{200, 150, 300, 200}, 0x405060);
    ASSERT_TRUE(WaitUntil([&] { return Topmost() == x->TopLevel(program->MainWindow()); }))
        << "the program did not raise itself above a window mapped later";
  }
  void TearDown() override {
    other_.reset();
    E2ETest::TearDown();
  }
  // The topmost viewable window that is not override-redirect (a menu, a test's marker).
  Window Topmost() const {
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x->Dpy(), x->Root(), &root_ret, &parent, &children, &count)) return None;
    Window top = None;
    for (unsigned i = count; i-- > 0 && top == None;) {
      XWindowAttributes a;
      if (XGetWindowAttributes(x->Dpy(), children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
        top = children[i];
    }
    if (children) XFree(children);
    return top;
  }
  std::unique_ptr<ClientWindow> other_;
};

TEST_F(Stacking, AnotherProgramsRaiseMustNotStayAboveTheWindow) {
  other_->Raise();
  EXPECT_TRUE(WaitUntil([&] { return Topmost() == x->TopLevel(program->MainWindow()); }))
      << "the other program's raised window stays above the program";
}

TEST_F(Stacking, CirculatedWindowsMustNotStayAboveTheWindow) {
  // Raises the lowest covered window, the desktop beneath everything.
  XCirculateSubwindowsUp(x->Dpy(), x->Root());
  XSync(x->Dpy(), False);
  EXPECT_TRUE(WaitUntil([&] { return Topmost() == x->TopLevel(program->MainWindow()); }))
      << "a window circulated to the top stays above the program";
}

TEST_F(Stacking, ClosingQuestionMustStayAboveTheWindowWhenItRaisesItself) {
  // The question shows inside the window: on top with it. What the window shows without it is
  // the snapshot taken before the other window mapped (a capture now could still hold the other
  // window's place unpainted).
  const Image before = FixtureImage(1, W(), H());
  ClickPanel(kQuitButton);
  ASSERT_TRUE(WaitBoxWithFocus(before)) << "no question";
  ASSERT_TRUE(WaitUntil([&] { return Topmost() == x->TopLevel(program->MainWindow()); })) << "the question is not on top";
  other_->Raise();
  EXPECT_TRUE(WaitUntil([&] {
    return Topmost() == x->TopLevel(program->MainWindow()) && x->IsAbove(program->MainWindow(), other_->Id()) &&
           BoxOnScreen(before).has_value();
  })) << "after another program's raise the question or the window is no longer on top";
  x->Tap(XK_Escape);
  EXPECT_TRUE(WaitBoxGone(before)) << "the question no longer takes the keys";
}

TEST_F(Stacking, AnotherAlwaysOnTopWindowEndsOnTopWithoutALoop) {
  other_->KeepOnTop();
  // Both want the top: the exchange must end within seconds, the other window left there. It
  // has ended when the other window, answering every restacking at once, sees none for 0.5 s.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + 5s;
  int covered = other_->Covered();
  auto quiet_since = Clock::now();
  bool settled = false;
  while (!settled && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    if (const int now = other_->Covered(); now != covered) {
      covered = now;
      quiet_since = Clock::now();
    }
    settled = Clock::now() - quiet_since > 500ms;
  }
  EXPECT_TRUE(settled) << "the two windows keep taking turns on top (" << covered << " turns)";
  EXPECT_EQ(Topmost(), other_->Id()) << "the other always-on-top window is not the one left on top";
  HotKey();
  HotKey();
  EXPECT_TRUE(WaitSeeThrough(true)) << "the program no longer answers the hot key";
}

}  // namespace
}  // namespace e2e
