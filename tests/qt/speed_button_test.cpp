// The mode and copy buttons: what reaches the form for each way of clicking.
#include "platform/qt/speed_button.h"

#include "toolbar_fixture.h"

namespace {

class SpeedButtonTest : public ToolbarFixture {
 protected:
  void SetUp() override {
    ToolbarFixture::SetUp();
    Record(form_.bbtrans, "bbtrans");
    Record(form_.btnclr, "btnclr");
    Record(form_.btnPen, "btnPen");
    Record(form_.btnsave, "btnsave");
  }
  // Puts a logging handler in place of the form's own for both events, so a click changes no mode
  // of the form and the log shows the order across buttons. The name is captured by value, as the
  // handler outlives this call.
  void Record(TSpeedButton& b, const std::string& name) {
    b.OnClick = [this, name](TObject*) { log_.push_back(name + ".click"); };
    b.OnDblClick = [this, name](TObject*) { log_.push_back(name + ".dblclick"); };
  }
  // The three buttons that release one another. The copy button is not among them.
  std::vector<TSpeedButton*> ModeButtons() { return {&form_.bbtrans, &form_.btnclr, &form_.btnPen}; }
};

TEST_F(SpeedButtonTest, ClickOnAnUpModeButtonPutsItDownAndFiresOnce) {
  struct Case {
    TSpeedButton* button;
    std::string name;
  };
  for (const Case& c : {Case{&form_.btnclr, "btnclr"}, Case{&form_.btnPen, "btnPen"}, Case{&form_.bbtrans, "bbtrans"}}) {
    log_.clear();
    form_.btnsave.SetDown(false);
    // Start from another button of the group being down.
    (c.button == &form_.bbtrans ? form_.btnPen : form_.bbtrans).SetDown(true);
    ASSERT_FALSE(c.button->Down());
    Click(CentreOf(*c.button));
    EXPECT_EQ(log_, std::vector<std::string>{c.name + ".click"}) << c.name;
    // Exactly the clicked button may be down, so this checks the release of the other two as well.
    for (TSpeedButton* b : ModeButtons()) EXPECT_EQ(b->Down(), b == c.button) << c.name;
  }
}

TEST_F(SpeedButtonTest, ClickOnTheButtonAlreadyDownFiresAgain) {
  form_.btnPen.SetDown(true);
  Click(CentreOf(form_.btnPen));
  Click(CentreOf(form_.btnPen));
  EXPECT_EQ(log_, (std::vector<std::string>{"btnPen.click", "btnPen.click"}));
  EXPECT_TRUE(form_.btnPen.Down());
}

TEST_F(SpeedButtonTest, DownSetByTheProgramIsShownButFiresNothing) {
  form_.btnclr.SetDown(true);
  EXPECT_TRUE(log_.empty());
  // Cell 3 is shown for a button that is down and cell 0 for one that is up. Pressing one button
  // must also redraw the one it releases, without a click being logged for either.
  EXPECT_EQ(toolbar_->btnclrButton()->shownCell(), 3);
  EXPECT_EQ(toolbar_->bbtransButton()->shownCell(), 0);
  form_.bbtrans.SetDown(true);
  EXPECT_EQ(toolbar_->btnclrButton()->shownCell(), 0);
  EXPECT_EQ(toolbar_->bbtransButton()->shownCell(), 3);
  EXPECT_TRUE(log_.empty());
}

TEST_F(SpeedButtonTest, DoubleClickOnEraserButtonGivesClickDoubleClickClick) {
  form_.btnPen.SetDown(true);
  DoubleClick(CentreOf(form_.btnclr));
  // Each of the two releases brings a click, and the double click is reported between them. A
  // handler for OnClick therefore runs twice.
  EXPECT_EQ(log_, (std::vector<std::string>{"btnclr.click", "btnclr.dblclick", "btnclr.click"}));
  EXPECT_TRUE(form_.btnclr.Down());
}

TEST_F(SpeedButtonTest, PressMoveOffAndReleaseIsNoClick) {
  form_.btnPen.SetDown(true);
  const QPoint start = CentreOf(form_.btnclr);
  Press(start);
  // Cell 2 and not 3: the button is only held, and Down does not change until a release over it.
  EXPECT_EQ(toolbar_->btnclrButton()->shownCell(), 2) << "an up button held shows pressed";
  const QPoint outside(start.x(), 60);  // below the toolbar, over the picture
  Move(outside);
  EXPECT_EQ(toolbar_->btnclrButton()->shownCell(), 0) << "moved off: no longer pressed";
  Release(outside);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(form_.btnPen.Down());
  EXPECT_FALSE(form_.btnclr.Down());
}

TEST_F(SpeedButtonTest, ReleaseOverAnotherButtonClicksNeither) {
  form_.bbtrans.SetDown(true);
  Press(CentreOf(form_.btnsave));
  Move(CentreOf(form_.btnclr));
  // The press belongs to the copy button, so the release here is no click for the eraser button,
  // nor for the copy button the pointer has left.
  Release(CentreOf(form_.btnclr));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(form_.bbtrans.Down());
}

TEST_F(SpeedButtonTest, RightAndMiddleClicksFireNothingAndDoNotReachThePanel) {
  int panel_events = 0;
  // Qt passes a mouse event that a child does not accept to its parent. Were the button to let
  // these through, a right or middle press on it would start a drag of the panel.
  form_.Panel1.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++panel_events; };
  form_.Panel1.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++panel_events; };
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    Press(CentreOf(form_.btnclr), b);
    Release(CentreOf(form_.btnclr), b);
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(panel_events, 0);
}

TEST_F(SpeedButtonTest, OverlapGoesToThePenButton) {
  // The pen button overlaps both neighbours by 3 pixels and lies above them.
  const int pen_left = static_cast<int>(form_.btnPen.Left());
  // The last column is left + width - 1. The shared columns are the first three and last three, so
  // one pixel in from each edge is the middle of an overlap.
  const int pen_right = pen_left + form_.btnPen.Width() - 1;
  const int y = CentreOf(form_.btnPen).y();
  Click(QPoint(pen_left + 1, y));   // inside btnclr's right columns too
  Click(QPoint(pen_right - 1, y));  // inside bbtrans's left columns too
  EXPECT_EQ(log_, (std::vector<std::string>{"btnPen.click", "btnPen.click"}));
}

TEST_F(SpeedButtonTest, CopyButtonFiresEachClickAndNeverStaysDown) {
  Click(CentreOf(form_.btnsave));
  Click(CentreOf(form_.btnsave));
  EXPECT_EQ(log_, (std::vector<std::string>{"btnsave.click", "btnsave.click"}));
  // The button belongs to no group that would hold it down, so it is up again after each release.
  EXPECT_FALSE(form_.btnsave.Down());
  EXPECT_EQ(toolbar_->btnsaveButton()->shownCell(), 0);
}

TEST_F(SpeedButtonTest, SpeedButtonsTakeNoFocus) {
  Click(CentreOf(form_.btnclr));
  for (QWidget* b : {static_cast<QWidget*>(toolbar_->bbtransButton()), static_cast<QWidget*>(toolbar_->btnclrButton()),
                     static_cast<QWidget*>(toolbar_->btnPenButton()), static_cast<QWidget*>(toolbar_->btnsaveButton())}) {
    // The policy is checked besides the focus itself, as it also rules out reaching the buttons
    // with Tab.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(b->hasFocus());
  }
}

}  // namespace
