// The hints of the toolbar show inside its window, where the toolkit's tool tip would show,
// never as a window of their own, and go on leave, a press or a key anywhere, or a change of mode.
#include <QHelpEvent>

#include "platform/qt/bit_btn.h"
#include "platform/qt/hint_label.h"
#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/speed_button.h"
#include "toolbar_fixture.h"

namespace {

// Rest hands the help event straight to a widget and Shown reads the result, so no test has to
// wait out the tool tip delay. Shown tests the pointer first because hint() may be null.
class HintTest : public ToolbarFixture {
 protected:
  // What the toolkit sends once the pointer has rested on a widget, at a point of it.
  void Rest(QWidget* widget, QPoint at) {
    // The event carries the same point twice, in the widget's own coordinates and in the screen's.
    // sendEvent delivers before it returns, so the outcome can be checked on the next line.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
  }
  bool Shown() const { return toolbar_->hint() && toolbar_->hint()->isVisible(); }
};

TEST_F(HintTest, EachControlsHintShowsInsideTheWindowBesideThePointer) {
  const struct {
    QWidget* widget;
    const char* hint;
  } cases[] = {
      {toolbar_->btnquitButton(), "終了する"},   {toolbar_->btnsaveButton(), "画面コピー"},
      {toolbar_->cbCOlorList(), "色"},           {toolbar_->cbWidthList(), "太さ"},
      {toolbar_->btnclrButton(), "イレイザーモード"}, {toolbar_->btnPenButton(), "ペンモード"},
      {toolbar_->bbtransButton(), "ブラウズモード"}, {toolbar_, "ドラッグで移動"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    const QPoint at(5, 6);
    Rest(c.widget, at);
    ASSERT_TRUE(Shown()) << "no hint showed";
    HintLabel* hint = toolbar_->hint();
    EXPECT_EQ(hint->text(), QString::fromUtf8(c.hint));
    EXPECT_EQ(hint->parentWidget(), &window_);
    EXPECT_EQ(VisibleWindows(), QWidgetList{&window_}) << "the hint showed as a window of its own";
    // The hint lies 2 right of and 16 below the pointer, in window coordinates. For the toolbar
    // itself, at the window's origin, the point (5, 6) gives (7, 22).
    EXPECT_EQ(hint->pos(), c.widget->mapTo(&window_, at) + QPoint(2, 16));
    // Without this the hint of one control could still be up and satisfy Shown() for the next.
    hint->dismiss();
  }
}

TEST_F(HintTest, HintGoesOnLeavePressAndChangeOfMode) {
  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"leave", [this] { QEvent leave(QEvent::Leave); QApplication::sendEvent(toolbar_->btnquitButton(), &leave); }},
      {"press", [this] { Press(CentreOf(form_.btnsave)); Release(CentreOf(form_.btnsave)); }},
      {"press beside the toolbar", [this] { QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(2, 300)); }},
      {"a key to the window", [this] { QTest::keyClick(&window_, Qt::Key_A); }},
      {"a key to the focused list", [this] { QTest::keyClick(toolbar_->cbWidthList(), Qt::Key_Escape); }},
      {"mode", [this] { form_.btnclr.SetDown(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts in pen mode, so that pressing the eraser button in the last case is a real
    // change.
    form_.btnPen.SetDown(true);
    Rest(toolbar_->btnquitButton(), QPoint(4, 4));
    ASSERT_TRUE(Shown());
    c.act();
    EXPECT_FALSE(Shown()) << "the hint stayed";
  }
}

TEST_F(HintTest, HintStaysWhileOnlyAModifierIsPressed) {
  Rest(toolbar_->btnquitButton(), QPoint(4, 4));
  ASSERT_TRUE(Shown());
  // The modifier alone leaves the hint. The Z typed with it further down is an ordinary key and
  // takes it off.
  QTest::keyPress(&window_, Qt::Key_Control);
  EXPECT_TRUE(Shown()) << "Ctrl, held for the loupe, took the hint off";
  QTest::keyRelease(&window_, Qt::Key_Control);
  QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Shown());
}

TEST_F(HintTest, ControlWithHintsOffShowsNone) {
  form_.btnquit.ShowHint = false;
  toolbar_->btnquitButton()->syncFromControl();
  toolbar_->syncFromPanel();
  // Qt offers a tool tip event that a widget does not accept to its parent, and the toolbar has a
  // hint of its own. With the panel's hints off too, nothing is left to show in the button's
  // place.
  form_.Panel1.ShowHint = false;
  toolbar_->syncFromPanel();
  Rest(toolbar_->btnquitButton(), QPoint(4, 4));
  EXPECT_FALSE(Shown());
}

}  // namespace
