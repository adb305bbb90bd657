// Keyboard focus on the toolbar and the quit button.
#include "platform/qt/bit_btn.h"
#include "platform/qt/owner_draw_combo.h"
#include "toolbar_fixture.h"

namespace {

class FocusAndQuitTest : public ToolbarFixture {
 protected:
  void SetUp() override {
    ToolbarFixture::SetUp();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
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
  QTest::mouseClick(window_.windowHandle(), Qt::RightButton, Qt::NoModifier, InWindow(centre));
  QTest::mouseClick(window_.windowHandle(), Qt::MiddleButton, Qt::NoModifier, InWindow(centre));
  EXPECT_TRUE(log_.empty());
  Click(centre);
  EXPECT_EQ(log_.size(), 1u);
  quit->setFocus(Qt::OtherFocusReason);
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    log_.clear();
    QTest::keyClick(quit, key);
    EXPECT_EQ(log_, std::vector<std::string>{"btnquit.click"}) << key;
  }
}

TEST_F(FocusAndQuitTest, QuitButtonPressMovedOffIsNoClick) {
  Press(CentreOf(form_.btnquit));
  Move(QPoint(30, 80));
  Release(QPoint(30, 80));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
