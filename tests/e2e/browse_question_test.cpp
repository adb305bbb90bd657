// The closing question asked in browse mode shows inside the see-through window and takes the
// pointer there, with or without a compositing manager: its pixels are part of the window's
// shape, not key colour the desktop shows through.
#include <X11/keysym.h>

#include "harness/desk.h"

namespace e2e {
namespace {

class BrowseQuestion : public DeskTest {
 protected:
  void Browse() {
    HotKey();
    HotKey();
    ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  }
};

TEST_P(BrowseQuestion, QuestionShowsAndTakesClicksOverTheLiveDesktop) {
  ASSERT_NO_FATAL_FAILURE(Browse());
  ASSERT_NO_FATAL_FAILURE(ScreenCaughtUp());  // the desktop repainted where it shows through
  const Image before = x->Capture();
  ClickPanel(kQuitButton);
  ASSERT_TRUE(WaitBoxWithFocus(before)) << "the quit button in browse mode asked nothing";
  const std::optional<Rect> box = BoxOnScreen(before);
  ASSERT_TRUE(box);
  EXPECT_GT(box->w, 100) << "the question shows only in part";
  EXPECT_GT(box->h, 50) << "the question shows only in part";
  // Its caption: presses nothing, and must not go through to the desktop beneath.
  x->Click(box->x + box->w / 2, box->y + 6);
  EXPECT_FALSE(WaitUntil([&] { return !desktop->Clicks().empty(); }, 500ms))
      << "a click on the question reached the desktop beneath";
  EXPECT_TRUE(BoxOnScreen(before)) << "a click on the question's caption closed it";
  x->Tap(XK_Escape);
  ASSERT_TRUE(WaitBoxGone(before)) << "Escape did not close the question";
  EXPECT_TRUE(program->Process().Running());
  EXPECT_TRUE(WaitSeeThrough(true)) << "No left browse mode";
}
INSTANTIATE_TEST_SUITE_P(Desks, BrowseQuestion,
                         ::testing::Values(Desk{"bare", false, false}, Desk{"picom", false, true}), DeskName);

}  // namespace
}  // namespace e2e
