// The window manager is killed and started again while the program runs: without one the
// window must stay up with its ink; once the new manager has taken the window over,
// everything must work as before: full screen, on top, strokes, the hot key, quitting.
// An open closing question must keep showing, over the window, through the same.
#include <X11/keysym.h>

#include <string>

#include "harness/desk.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class WindowManagerRestart : public DeskTest {
 protected:
  bool CoversScreen(Window w) {
    const Rect g = x->RootGeometry(w);
    return g.x == 0 && g.y == 0 && g.w == W() && g.h == H();
  }
  bool OnTopOfDesktop() {
    const auto desktop_windows = x->WindowsOfPid(desktop->Process().Pid());
    return !desktop_windows.empty() && x->IsAbove(program->MainWindow(), desktop_windows.front());
  }
};

TEST_P(WindowManagerRestart, WindowMustStayUpAndWorkWhenTheManagerComesBack) {
  const Window w = program->MainWindow();
  ASSERT_NE(x->TopLevel(w), w) << "openbox did not frame the window";

  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 200}, {400, 260}, 10), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the first stroke";

  // No manager: the server hands the window back to the root, where it must stay mapped.
  ASSERT_TRUE(session->KillWindowManager()) << "openbox did not go";
  EXPECT_TRUE(WaitUntil([&] { return x->TopLevel(w) == w; })) << "the window stays in the dead manager's frame";
  EXPECT_TRUE(x->Viewable(w)) << "the window went away with the window manager";
  EXPECT_TRUE(CoversScreen(w)) << "the window no longer covers the screen";
  EXPECT_TRUE(OnTopOfDesktop()) << "the desktop came above the window";
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the ink is gone without a window manager";
  // Nobody keeps the stacking now: a window mapped meanwhile comes on top, and the program
  // must raise itself above it.
  DesktopFixture meanwhile(session->DisplayName(), dir, "meanwhile", Rect{500, 300, 200, 150}, 4, /*managed=*/true);
  std::vector<Window> meanwhile_windows;
  ASSERT_TRUE(WaitUntil([&] { return !(meanwhile_windows = x->WindowsOfPid(meanwhile.Process().Pid())).empty(); }))
      << "the window mapped without a manager never showed";
  EXPECT_TRUE(WaitUntil([&] { return x->IsAbove(w, meanwhile_windows.front()); }))
      << "a window mapped without a manager stays above the program's";
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the window mapped without a manager shows through";
  ASSERT_TRUE(program->Process().Running());

  ASSERT_NO_THROW(session->StartWindowManager());
  ASSERT_TRUE(WaitUntil([&] { return x->TopLevel(w) != w; }, 10000ms)) << "the new openbox never took the window over";
  EXPECT_TRUE(WaitUntil([&] { return CoversScreen(w) && x->Viewable(w); }))
      << "the managed window no longer covers the screen";
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the ink after the manager took the window over";

  DesktopFixture later(session->DisplayName(), dir, "later", Rect{300, 200, 240, 160}, 5, /*managed=*/true);
  std::vector<Window> later_windows;
  ASSERT_TRUE(WaitUntil([&] { return !(later_windows = x->WindowsOfPid(later.Process().Pid())).empty(); }))
      << "the later window never mapped";
  EXPECT_TRUE(WaitUntil([&] { return x->IsAbove(w, later_windows.front()); }))
      << "a window mapped after the restart comes above the program's";
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the later window shows through";

  Stroke(Line({150, 500}, {600, 450}, 10), 1, &model);
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "a stroke after the restart";

  // Shift+Tab: eraser, browse (see-through on the new frame too), pen with a fresh snapshot.
  HotKey();
  HotKey();
  EXPECT_TRUE(WaitSeeThrough(true)) << "the hot key does not reach browse mode after the restart";
  const long mark = SnapshotMark();
  HotKey();
  EXPECT_TRUE(WaitSnapshotAfter(mark)) << "the hot key does not come back from browse mode";

  const Image before = x->Capture();
  ClickPanel(kQuitButton);
  ASSERT_TRUE(WaitBoxWithFocus(before)) << "no closing question";
  x->Tap(XK_Return);
  ASSERT_TRUE(program->Process().WaitExit(5000ms)) << "Yes did not end the program";
  EXPECT_EQ(program->Process().ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desks, WindowManagerRestart,
                         ::testing::Values(Desk{"openbox", true, false}, Desk{"openbox_picom", true, true}),
                         DeskName);

class WindowManagerGone : public E2ETest {
 protected:
  // The closing question is open, inside the window.
  void AskToQuit() {
    before_ = x->Capture();
    ClickPanel(kQuitButton);
    EXPECT_TRUE(WaitUntil([&] { return BoxOnScreen(before_).has_value(); })) << "no closing question";
  }
  bool QuestionShows() { return BoxOnScreen(before_).has_value(); }
  bool Focused(Window w) {
    const Window f = x->Focus();
    return f != None && f != PointerRoot && x->TopLevel(f) == x->TopLevel(w);
  }
  Image before_;
};

// The question holds all input: hidden behind the full-screen window, it leaves the program
// looking frozen. Without a manager our window raises itself above each window mapped later;
// a manager that dies hands the windows back to the root in an order of its own.
TEST_F(WindowManagerGone, ClosingQuestionMustStayAboveTheWindow) {
  ServerOptions o;
  o.window_manager = true;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  const Window w = program->MainWindow();
  ASSERT_NO_FATAL_FAILURE(AskToQuit());
  ASSERT_FALSE(program->OtherWindow()) << "the question opened as a window of its own";

  ASSERT_TRUE(session->KillWindowManager()) << "openbox did not go";
  ASSERT_TRUE(WaitUntil([&] { return x->TopLevel(w) == w; })) << "the window stays in the dead manager's frame";
  EXPECT_TRUE(WaitUntil([&] { return x->Viewable(w) && QuestionShows(); }))
      << "the question went with the window manager";

  DesktopFixture meanwhile(session->DisplayName(), dir, "meanwhile", Rect{500, 300, 200, 150}, 4, /*managed=*/true);
  std::vector<Window> meanwhile_windows;
  ASSERT_TRUE(WaitUntil([&] { return !(meanwhile_windows = x->WindowsOfPid(meanwhile.Process().Pid())).empty(); }))
      << "the window mapped without a manager never showed";
  EXPECT_TRUE(WaitUntil([&] { return x->IsAbove(w, meanwhile_windows.front()) && QuestionShows(); }))
      << "a window mapped without a manager: the program's window did not come above it with the question on top";

  ASSERT_NO_THROW(session->StartWindowManager());
  ASSERT_TRUE(WaitUntil([&] { return x->TopLevel(w) != w; }, 10000ms)) << "the new openbox never took the window over";
  EXPECT_TRUE(WaitUntil([&] { return x->Viewable(w) && QuestionShows(); }))
      << "the question does not show under the new manager";

  // It still answers: Yes ends the program.
  if (!WaitUntil([&] { return Focused(w); }, 1000ms)) {
    const std::optional<Rect> r = BoxOnScreen(before_);
    ASSERT_TRUE(r) << "the question went";
    x->Click(r->x + r->w / 2, r->y + 10);  // its caption: takes the focus, presses nothing
  }
  ASSERT_TRUE(WaitUntil([&] { return Focused(w); })) << "the question never takes the keyboard focus";
  x->Tap(XK_Return);
  ASSERT_TRUE(program->Process().WaitExit(5000ms)) << "Yes did not end the program";
  EXPECT_EQ(program->Process().ExitStatus(), 0);
}

// In browse mode the compositor and the window manager go one after the other and come back
// in turn: at each step the desktop must keep showing around the ink. The see-through is the
// window's alpha while a compositor runs, a bounding shape on the manager's frame without
// one, on the window itself without either; each change of parent or compositor must move it
// (left behind, the key colour or black covers the whole screen).
class ManagersGoInBrowseMode : public E2ETest {
 protected:
  static constexpr const char* kNoShadow = "_COMPTON_SHADOW";

  // With a compositor the see-through is the window's alpha: neither the window nor its frame
  // has a bounding shape, only the input shape leaves the desktop its clicks.
  bool SeeThroughByAlpha() {
    const Window w = program->MainWindow(), frame = x->TopLevel(w);
    auto unshaped = [&](Window win) {
      const auto bounding = x->BoundingShape(win);
      if (!bounding) return true;
      const Rect g = x->RootGeometry(win);
      return bounding->size() == 1 && (*bounding)[0].x == 0 && (*bounding)[0].y == 0 && (*bounding)[0].w == g.w &&
             (*bounding)[0].h == g.h;
    };
    const auto input = x->InputShape(frame);
    return unshaped(w) && unshaped(frame) && input && input->size() > 1;
  }
};

TEST_F(ManagersGoInBrowseMode, DesktopMustKeepShowingAroundTheInk) {
  ServerOptions o;
  o.window_manager = true;
  o.compositor = true;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  const Window w = program->MainWindow();
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 200}, {400, 260}, 10), 1, &model);
  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  desktop->SetPattern(2);
  const Image live = PatternWithInk(2, model.Ink());
  ASSERT_TRUE(ScreenBecomes(live)) << "browse mode under openbox and picom";

  ASSERT_TRUE(session->KillCompositor()) << "picom did not go";
  EXPECT_TRUE(ScreenBecomes(live)) << "the desktop no longer shows around the ink without the compositor";
  ASSERT_TRUE(session->KillWindowManager()) << "openbox did not go";
  ASSERT_TRUE(WaitUntil([&] { return x->TopLevel(w) == w; })) << "the window stays in the dead manager's frame";
  EXPECT_TRUE(ScreenBecomes(live)) << "the desktop no longer shows around the ink without any manager";

  ASSERT_NO_THROW(session->StartWindowManager());
  ASSERT_TRUE(WaitUntil([&] { return x->TopLevel(w) != w; }, 10000ms)) << "the new openbox never took the window over";
  EXPECT_TRUE(ScreenBecomes(live)) << "the desktop no longer shows around the ink under the new window manager";
  ASSERT_NO_THROW(session->StartCompositor());
  // The compositor owns its selection before it paints its first frame, and a snapshot taken
  // before that frame keeps whatever the screen held (black, or the window's own pixels). With
  // no bounding shape left a change of the desktop can show only through the compositor.
  EXPECT_TRUE(WaitUntil([&] { return SeeThroughByAlpha(); }))
      << "the see-through is not the window's alpha under the new compositor";
  desktop->SetPattern(4);
  const Image composited = PatternWithInk(4, model.Ink());
  EXPECT_TRUE(ScreenBecomes(composited)) << "the desktop no longer shows around the ink under the new compositor";
  // Once set, the shape stays: each setting asks again for no shadow (a property change), and
  // each change of our shapes makes the manager reset its frame's, which must not bring
  // another setting, and so on without end.
  const long settings = x->PropertyChanges(kNoShadow);
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());
  EXPECT_EQ(x->PropertyChanges(kNoShadow), settings) << "the see-through is set again and again";
  // (The marker window is gone from the screen again, before a snapshot could keep it.)
  EXPECT_TRUE(ScreenBecomes(composited)) << "the desktop no longer shows around the ink under the new compositor";

  // Leaving browse mode still works: a fresh snapshot of the desktop with the ink.
  const long mark = SnapshotMark();
  HotKey();
  EXPECT_TRUE(WaitSnapshotAfter(mark)) << "the hot key does not leave browse mode";
  desktop->SetPattern(3);
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());
  EXPECT_TRUE(ScreenBecomes(composited)) << "pen mode after the managers came back";
}

}  // namespace
}  // namespace e2e
