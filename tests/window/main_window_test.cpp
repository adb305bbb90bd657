// The main window: close requests go through the form's question, the loupe lets the
// pointer through to the picture, the window follows the form's bounds, the keyboard focus
// rests on the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "logging_window_system.h"
#include "platform/qt/loupe_widget.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_only_window_system.h"
#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/picture_widget.h"
#include "platform/qt/toolbar_widget.h"
#include "window_fixture.h"

namespace {

class Window : public WindowOnFakeDesktop {
 protected:
  void SetUp() override {
    // The form's own handlers need the surfaces that start-up makes; these tests watch the input.
    form_.Image1.OnMouseMove = nullptr;
    form_.Image1.OnMouseUp = nullptr;
    form_.Image1.OnMouseDown = nullptr;
    ShowWindow(false);
  }
};

TEST_F(Window, CloseRequestAnsweredNoLeavesTheWindowOpen) {
  desktop_.answer_yes = false;
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(desktop_.questions.size(), 1u);
  EXPECT_FALSE(desktop_.closed);
}

TEST_F(Window, CloseRequestAnsweredYesClosesThroughTheDesktop) {
  desktop_.answer_yes = true;
  window_->close();
  EXPECT_EQ(desktop_.questions.size(), 1u);
  EXPECT_TRUE(desktop_.closed);
}

TEST_F(Window, ClosingForGoodAsksNothingMore) {
  window_->closeForGood();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(desktop_.questions.empty());
}

TEST_F(Window, PressOverTheLoupeReachesThePicture) {
  int downs = 0;
  QPoint at;
  form_.Image1.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    ++downs;
    at = QPoint(x, y);
  };
  form_.Image2.SetBounds(50, 40, 100, 80);
  form_.Image2.Canvas().Rectangle(0, 0, 100, 80);  // the first drawing makes it showable
  ASSERT_TRUE(window_->loupe()->isVisible());
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 60));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(at, QPoint(70, 60));
}

TEST_F(Window, FollowsTheFormsBoundsAndThePictureFollowsItsControl) {
  form_.SetBounds(0, 0, 320, 200);
  form_.Image1.SetBounds(0, 0, 320, 200);
  EXPECT_EQ(window_->size(), QSize(320, 200));
  EXPECT_EQ(window_->picture()->geometry(), QRect(0, 0, 320, 200));
}

TEST_F(Window, LoupeStaysBelowTheToolbarAndAboveThePicture) {
  const QObjectList& children = window_->children();
  const auto index = [&](QObject* o) { return children.indexOf(o); };
  EXPECT_LT(index(window_->picture()), index(window_->loupe()));
  EXPECT_LT(index(window_->loupe()), index(window_->toolbar()));
}

// The keyboard focus rests on the window itself, over the picture, where no key presses anything.
class WindowFocus : public Window {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Window::SetUp());
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
};

TEST_F(WindowFocus, StartsOnTheWindow) { EXPECT_EQ(QApplication::focusWidget(), window_.get()); }

TEST_F(WindowFocus, DisabledListGivesTheFocusBackToTheWindow) {
  window_->toolbar()->cbCOlorList()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), window_->toolbar()->cbCOlorList());
  form_.cbCOlor.SetEnabled(false);
  EXPECT_EQ(QApplication::focusWidget(), window_.get());
}

TEST_F(WindowFocus, ClickOnThePictureTakesTheFocusFromAList) {
  window_->toolbar()->cbWidthList()->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  EXPECT_EQ(QApplication::focusWidget(), window_.get());
}

// A snapshot hides the window once however often the form asks, and the key shape is set again
// only as the window shows again, after the window system has shown it.
TEST(WindowTransparency, HiddenOnceAndTheKeyShapeSetAsTheWindowShowsAgain) {
  FakeDesktop desktop;
  TForm1 form{desktop};
  form.SetBounds(0, 0, 40, 30);
  LoggingWindowSystem system;
  MainWindow window(form, system);
  system.log.clear();
  TWindowTransparency hidden;
  hidden.AlphaBlendValue = 0;
  window.applyTransparency(hidden);
  window.applyTransparency(hidden);
  TWindowTransparency keyed;
  keyed.TransparentColor = true;
  window.applyTransparency(keyed);
  window.applyTransparency(keyed);
  EXPECT_EQ(system.log, (std::vector<std::string>{"hide", "show", "set all"}));
}

}  // namespace
