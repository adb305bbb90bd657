// Keyboard focus on the toolbar and the quit button.
#include "platform/qt/bit_btn.h"
#include "platform/qt/owner_draw_combo.h"
#include "toolbar_fixture.h"

namespace {

class FocusAndQuitTest : public ToolbarFixture {
 protected:
  void SetUp() override {
    ToolbarFixture::SetUp();
    // QApplication::focusWidget names a widget only while its window is active, so without this
    // wait the focus checks could meet a null pointer.
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // A press of the quit button shows up as one entry in log_, which the tests count.
    form_.btnquit.OnClick = [this](TObject*) { log_.push_back("btnquit.click"); };
  }
  QWidget* Focused() const { return QApplication::focusWidget(); }
};

TEST_F(FocusAndQuitTest, TabWalksWidthListThenSwatchListThenQuit) {
  toolbar_->cbWidthList()->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(Focused(), toolbar_->cbWidthList());
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), toolbar_->cbCOlorList());
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), toolbar_->btnquitButton());
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), toolbar_->cbWidthList()) << "the order wraps round";
  EXPECT_TRUE(log_.empty()) << "moving the focus clicks nothing";
}

TEST_F(FocusAndQuitTest, ShiftTabNeverMovesTheFocusBack) {
  // Both start points have a control before them in the Tab order, so a backward step would show.
  // Shift+Tab is sent in both its forms, as Key_Backtab and as Key_Tab with Shift.
  for (QWidget* start : {static_cast<QWidget*>(toolbar_->btnquitButton()), static_cast<QWidget*>(toolbar_->cbCOlorList())}) {
    start->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(Focused(), start);
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), start);
    QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), start);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(FocusAndQuitTest, QuitFiresOnLeftClickAndKeysButNotOtherButtons) {
  BitBtn* quit = toolbar_->btnquitButton();
  const QPoint centre = CentreOf(form_.btnquit);
  // Sent to the window rather than to the button, so that Qt itself finds the widget under the
  // point, as with a real mouse.
  QTest::mouseClick(window_.windowHandle(), Qt::RightButton, Qt::NoModifier, InWindow(centre));
  QTest::mouseClick(window_.windowHandle(), Qt::MiddleButton, Qt::NoModifier, InWindow(centre));
  EXPECT_TRUE(log_.empty());
  Click(centre);
  EXPECT_EQ(log_.size(), 1u);
  quit->setFocus(Qt::OtherFocusReason);
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    // Cleared for each key, so that Space and Return each have to give exactly one click.
    log_.clear();
    QTest::keyClick(quit, key);
    EXPECT_EQ(log_, std::vector<std::string>{"btnquit.click"}) << key;
  }
}

// Qt hands the focus of a control being disabled to the next one in the Tab order: from the
// swatch list (disabled in eraser and browse mode) that is the quit button, which Space presses.
TEST_F(FocusAndQuitTest, DisabledListHandsTheFocusToTheWindowNotToTheQuitButton) {
  struct Case {
    const char* name;
    QWidget* focused;
    TComboBox* disabled;
  };
  const Case cases[] = {{"swatch list", toolbar_->cbCOlorList(), &form_.cbCOlor},
                        {"width list", toolbar_->cbWidthList(), &form_.cbWidth}};
  for (const Case& c : cases) {
    // The pass before left its list disabled, and a disabled widget takes no focus.
    form_.cbWidth.SetEnabled(true);
    form_.cbCOlor.SetEnabled(true);
    c.focused->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(Focused(), c.focused) << c.name;
    c.disabled->SetEnabled(false);
    EXPECT_EQ(Focused(), &window_) << c.name;
  }
  // Both lists, as browse mode disables them, the focused one first.
  form_.cbWidth.SetEnabled(true);
  form_.cbCOlor.SetEnabled(true);
  toolbar_->cbWidthList()->setFocus(Qt::OtherFocusReason);
  // The swatch list is still enabled here and next in the Tab order. Focus passed on to it would
  // move to the quit button with the following line, where Space would press it.
  form_.cbWidth.SetEnabled(false);
  form_.cbCOlor.SetEnabled(false);
  EXPECT_EQ(Focused(), &window_);
  QTest::keyClick(Focused(), Qt::Key_Space);
  EXPECT_TRUE(log_.empty()) << "Space after the lists were disabled pressed the quit button";
}

TEST_F(FocusAndQuitTest, QuitButtonClickedWithTheMouseTakesNoFocus) {
  // Gives the focus a known place first, so that a click that moved it would be seen.
  window_.setFocus(Qt::OtherFocusReason);
  Click(CentreOf(form_.btnquit));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(Focused(), &window_);
  QTest::keyClick(Focused(), Qt::Key_Space);
  EXPECT_EQ(log_.size(), 1u) << "Space after the click pressed the quit button again";
}

TEST_F(FocusAndQuitTest, QuitButtonPressMovedOffIsNoClick) {
  // Press, move and release are separate steps because the release has to come away from the
  // button: only then is the press dropped without a click.
  Press(CentreOf(form_.btnquit));
  Move(QPoint(30, 80));
  Release(QPoint(30, 80));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
