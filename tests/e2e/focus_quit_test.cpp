// No key quits by accident: mode changes, disabled lists and a closed question never leave
// the keyboard focus on the quit button, so Space and Return typed over the picture ask nothing.
#include <X11/keysym.h>

#include <functional>

#include "harness/e2e_test.h"

namespace e2e {
namespace {

class FocusQuit;

struct Road {
  const char* name;
  bool window_manager;
  // What the user does before typing.
  std::function<void(FocusQuit&)> steps;
};
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class FocusQuit : public E2ETest, public ::testing::WithParamInterface<Road> {
 public:
  void ClickAndWaitSeeThrough(Point button, bool see_through) {
    ClickPanel(button);
    ASSERT_TRUE(WaitSeeThrough(see_through)) << "the mode button did not change the mode";
  }
  // Waits for the question and for its keyboard focus, answers No with Escape. before: the
  // screen before the question was asked for.
  void AnswerNo(const Image& before) {
    ASSERT_TRUE(WaitBoxWithFocus(before)) << "the quit button asked nothing";
    x->Tap(XK_Escape);
    ASSERT_TRUE(WaitBoxGone(before)) << "Escape did not close the question";
  }
  // The quit button clicked with the mouse, the question answered No.
  void QuitAnsweredNo() {
    const Image before = x->Capture();
    ClickPanel(kQuitButton);
    AnswerNo(before);
  }
  // In pen mode the click leaves a dot: waited for, so that the screen has settled.
  void ClickPicture() {
    const TColor was = x->Capture({600, 500, 1, 1}).At(0, 0);
    x->Click(600, 500);
    ASSERT_TRUE(WaitUntil([&] { return x->Capture({600, 500, 1, 1}).At(0, 0) != was; })) << "the click drew no dot";
  }
  // Tab from the picture to the quit button (the width list, the swatch list, the button),
  // Space asks, Escape answers No.
  void TabToQuitAnsweredNo() {
    x->MoveTo(600, 400);
    const Image before = x->Capture();
    for (int i = 0; i < 3; ++i) x->Tap(XK_Tab);
    x->Tap(XK_space);
    AnswerNo(before);
  }
};

TEST_P(FocusQuit, SpaceOrReturnAfterTheRoadAsksNothing) {
  ServerOptions o;
  o.window_manager = GetParam().window_manager;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  ASSERT_NO_FATAL_FAILURE(GetParam().steps(*this));
  // Typed with the pointer over the picture, where the keys go without a window manager too.
  x->MoveTo(600, 400);
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());  // the desktop repainted where it shows through
  const Image before_keys = x->Capture();
  x->Tap(XK_space);
  x->Tap(XK_Return);
  x->Tap(XK_y);
  ASSERT_TRUE(program->Process().Running()) << "a typed key closed the program";
  // A question would hold all input: the pen button must still work (and browse mode ends,
  // so that the loupe can show when the program has handled everything typed).
  ClickPanel(kPenButton);
  EXPECT_TRUE(WaitSeeThrough(false)) << "the pen button does not work after the keys";
  SyncWithProgram();
  EXPECT_TRUE(program->Process().Running()) << "a typed key closed the program";
  EXPECT_FALSE(program->OtherWindow()) << "a typed key opened a window (the closing question?)";
  EXPECT_FALSE(BoxOnScreen(before_keys)) << "a typed key opened the closing question";
}

const Road kRoads[] = {
    {"browse", false, [](FocusQuit& t) { t.ClickAndWaitSeeThrough(kBrowseButton, true); }},
    {"browse_openbox", true, [](FocusQuit& t) { t.ClickAndWaitSeeThrough(kBrowseButton, true); }},
    {"browse_then_pen", false,
     [](FocusQuit& t) {
       t.ClickAndWaitSeeThrough(kBrowseButton, true);
       t.ClickAndWaitSeeThrough(kPenButton, false);
     }},
    {"quit_no_then_picture", false,
     [](FocusQuit& t) {
       t.QuitAnsweredNo();
       t.ClickPicture();
     }},
    {"tab_to_quit_no", false, [](FocusQuit& t) { t.TabToQuitAnsweredNo(); }},
};
INSTANTIATE_TEST_SUITE_P(Roads, FocusQuit, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
