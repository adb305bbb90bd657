// The panel's bare surface: the drag with each button, the cursor, and what reaches
// the panel while the pointer is elsewhere.
#include "platform/qt/bit_btn.h"
#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/speed_button.h"
#include "toolbar_fixture.h"

namespace {

// Drives the real form's drag handlers through the native window. Ldwn tells whether the form
// believes a drag is on, PanelBounds where it has put the panel, and toolbar_->geometry() where
// the widget really lies. The last two must agree after each step.
class ToolbarDragTest : public ToolbarFixture {
 protected:
  // A point of the bare surface: the margin left of the quit button.
  static constexpr QPoint kGrip{8, 15};
  // Read from the form's control and not from the widget, so that comparing it with the widget's
  // geometry means something.
  QRect PanelBounds() const {
    return QRect(static_cast<int>(form_.Panel1.Left()), static_cast<int>(form_.Panel1.Top()), form_.Panel1.Width(),
                 form_.Panel1.Height());
  }
  // Pointer positions in window coordinates, independent of where the panel is now.
  void PressAt(QPoint w, Qt::MouseButton b) { QTest::mousePress(window_.windowHandle(), b, Qt::NoModifier, w); }
  void ReleaseAt(QPoint w, Qt::MouseButton b) { QTest::mouseRelease(window_.windowHandle(), b, Qt::NoModifier, w); }
  // Given to the window, so Qt picks the receiver: the widget holding the pressed button if there
  // is one, else whatever lies under the point.
  void MoveTo(QPoint w) { QTest::mouseMove(window_.windowHandle(), w); }
};

TEST_F(ToolbarDragTest, LeftDragFollowsThePointerEvenWhenAMoveLandsFarOutsideThePanel) {
  PressAt(kGrip, Qt::LeftButton);
  // One move that ends well outside the panel where it stands now.
  MoveTo(kGrip + QPoint(400, 300));
  // The grip stays under the pointer: (408, 315) less the grip (8, 15) puts the panel at (400,
  // 300).
  EXPECT_EQ(PanelBounds(), QRect(400, 300, 265, 31));
  EXPECT_EQ(toolbar_->geometry(), PanelBounds()) << "the widget must follow the panel";
  MoveTo(kGrip + QPoint(410, 305));
  EXPECT_EQ(PanelBounds().topLeft(), QPoint(410, 305));
  ReleaseAt(kGrip + QPoint(410, 305), Qt::LeftButton);
  EXPECT_FALSE(form_.Ldwn);
  EXPECT_EQ(toolbar_->geometry(), QRect(410, 305, 265, 31));
}

TEST_F(ToolbarDragTest, DropOutsideTheWindowIsPulledBackInside) {
  struct Case {
    QPoint drop;      // where the grip point is released, window coordinates
    QPoint expected;  // the panel's final top-left
  };
  // The panel would land at the drop less the grip (8, 15) and is then held within 800 x 456.
  // (-50, 40) gives (-58, 25), so x becomes 0. (790, 100) gives (782, 85), so x becomes 800 - 265
  // = 535. (300, 450) gives (292, 435), so y becomes 456 - 31 = 425.
  const Case cases[] = {
      {QPoint(-50, 40), QPoint(0, 25)},
      {QPoint(100, -20), QPoint(92, 0)},
      {QPoint(790, 100), QPoint(800 - 265, 85)},
      {QPoint(300, 450), QPoint(292, 456 - 31)},
      {QPoint(-2000, 3000), QPoint(0, 456 - 31)},  // wholly off screen
  };
  for (const Case& c : cases) {
    // Back to the origin, where the grip point in the panel and in the window are the same.
    form_.Panel1.SetBounds(0, 0, 265, 31);
    PressAt(kGrip, Qt::LeftButton);
    MoveTo(c.drop);
    ReleaseAt(c.drop, Qt::LeftButton);
    EXPECT_EQ(PanelBounds().topLeft(), c.expected) << c.drop.x() << "," << c.drop.y();
    EXPECT_EQ(toolbar_->geometry(), PanelBounds());
  }
}

TEST_F(ToolbarDragTest, RightOrMiddleDragDoesNotHoldThePointer) {
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    form_.Panel1.SetBounds(0, 0, 265, 31);
    // The first round ends with the drag still on, so the flag is cleared for the second to start
    // from rest.
    form_.Ldwn = false;
    PressAt(kGrip, b);
    EXPECT_TRUE(form_.Ldwn);
    // A small move stays over the bare surface: the panel follows.
    MoveTo(kGrip + QPoint(2, 1));
    EXPECT_EQ(PanelBounds().topLeft(), QPoint(2, 1));
    // A move that leaves the panel is not the panel's.
    MoveTo(kGrip + QPoint(400, 300));
    // Only the left button keeps the pointer with the panel. With the others, a move outside goes
    // to what lies there and the panel stays at (2, 1).
    EXPECT_EQ(PanelBounds().topLeft(), QPoint(2, 1));
    // Nor is the release there: the drag stays on.
    ReleaseAt(kGrip + QPoint(400, 300), b);
    EXPECT_TRUE(form_.Ldwn);
    EXPECT_EQ(toolbar_->geometry(), QRect(2, 1, 265, 31));
  }
  // The next move over the bare surface makes the panel jump after the pointer.
  MoveTo(QPoint(2, 1) + kGrip + QPoint(5, 3));
  // No button is held, but the form missed the release and Ldwn is still set. The pointer at (15,
  // 19) less the grip (8, 15) gives (7, 4).
  EXPECT_EQ(PanelBounds().topLeft(), QPoint(7, 4));
  // Until a release over it ends the drag.
  PressAt(QPoint(7, 4) + kGrip, Qt::RightButton);
  ReleaseAt(QPoint(7, 4) + kGrip, Qt::RightButton);
  EXPECT_FALSE(form_.Ldwn);
}

TEST_F(ToolbarDragTest, RightDragMoveOverAControlIsNotThePanels) {
  PressAt(kGrip, Qt::RightButton);
  // The button lies on the panel, yet the move goes to the button and not to the panel's handler,
  // so the drag does not advance.
  MoveTo(CentreOf(form_.btnquit));
  EXPECT_EQ(PanelBounds().topLeft(), QPoint(0, 0));
  ReleaseAt(CentreOf(form_.btnquit), Qt::RightButton);
}

TEST_F(ToolbarDragTest, PressOnAControlNeverMovesThePanel) {
  for (const TControl* c : {static_cast<const TControl*>(&form_.btnquit), static_cast<const TControl*>(&form_.btnsave),
                            static_cast<const TControl*>(&form_.btnPen)}) {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
      PressAt(CentreOf(*c), b);
      // 40 pixels down is beyond the panel's height of 31, so the pointer ends over the picture
      // with the control still pressed.
      MoveTo(CentreOf(*c) + QPoint(60, 40));
      ReleaseAt(CentreOf(*c) + QPoint(60, 40), b);
      EXPECT_FALSE(form_.Ldwn);
      EXPECT_EQ(PanelBounds().topLeft(), QPoint(0, 0));
    }
  }
}

TEST_F(ToolbarDragTest, PressOnADisabledListDoesNotReachThePanel) {
  // A disabled list does nothing with the press itself, but must not hand it to the panel beneath,
  // or a drag would begin from the list.
  form_.cbCOlor.SetEnabled(false);
  PressAt(CentreOf(form_.cbCOlor), Qt::LeftButton);
  MoveTo(CentreOf(form_.cbCOlor) + QPoint(60, 40));
  ReleaseAt(CentreOf(form_.cbCOlor) + QPoint(60, 40), Qt::LeftButton);
  EXPECT_FALSE(form_.Ldwn);
  EXPECT_EQ(PanelBounds().topLeft(), QPoint(0, 0));
}

TEST_F(ToolbarDragTest, MoveOverTheBareSurfaceShowsTheArrowButNotOverAControl) {
  // Any cursor other than the arrow would do: it makes both outcomes visible, being left alone
  // over the button and replaced over the bare surface.
  form_.Screen.SetCursor(crPen);
  MoveTo(CentreOf(form_.btnsave));
  EXPECT_EQ(form_.Screen.Cursor(), crPen) << "over a control the cursor stays as it was";
  MoveTo(kGrip);
  EXPECT_EQ(form_.Screen.Cursor(), crDefault);
}

TEST_F(ToolbarDragTest, PanelCoordinatesReachTheHandlers) {
  std::vector<QPoint> presses, moves, releases;
  // Away from the origin, so that panel and window coordinates differ. The handlers set below
  // replace the form's, so the panel does not move and the sums stay simple.
  form_.Panel1.SetBounds(100, 50, 265, 31);
  form_.Panel1.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    EXPECT_EQ(b, mbLeft);
    EXPECT_TRUE(s & ssLeft);
    presses.emplace_back(x, y);
  };
  form_.Panel1.OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.emplace_back(x, y); };
  form_.Panel1.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    EXPECT_EQ(b, mbLeft);
    releases.emplace_back(x, y);
  };
  // A move with no button down is expected in the log too, as (10, 10). Qt sends these only to
  // widgets with mouse tracking on.
  MoveTo(QPoint(110, 60));
  PressAt(QPoint(110, 60), Qt::LeftButton);
  MoveTo(QPoint(90, 40));  // outside the panel, still delivered
  MoveTo(QPoint(600, 400));
  ReleaseAt(QPoint(600, 400), Qt::LeftButton);
  EXPECT_EQ(presses, std::vector<QPoint>{QPoint(10, 10)});
  // Window points less (100, 50): (90, 40) gives (-10, -10), so a handler must be ready for
  // negative values and for ones beyond the panel's size.
  EXPECT_EQ(moves, (std::vector<QPoint>{QPoint(10, 10), QPoint(-10, -10), QPoint(500, 350)}));
  EXPECT_EQ(releases, std::vector<QPoint>{QPoint(500, 350)});
}

TEST_F(ToolbarDragTest, PanelShowsItsColourAndARaisedEdge) {
  const QImage image = toolbar_->grab().toImage();
  ASSERT_EQ(image.size(), QSize(265, 31));
  const QRgb med_gray = qRgb(0xA0, 0xA0, 0xA4);
  EXPECT_EQ(image.pixel(kGrip), med_gray);
  EXPECT_EQ(image.pixel(260, 15), med_gray) << "the margin right of the browse button";
  const QRgb light = toolbar_->palette().color(QPalette::Light).rgb();
  const QRgb dark = toolbar_->palette().color(QPalette::Dark).rgb();
  // Were the two colours equal, the edge checks below could not tell a raised edge from a sunken
  // one.
  ASSERT_NE(light, dark);
  EXPECT_EQ(image.pixel(5, 0), light);
  EXPECT_EQ(image.pixel(0, 20), light);
  // The panel is 265 x 31, so row 30 and column 264 are its last: light runs along the top and
  // left, dark along the bottom and right.
  EXPECT_EQ(image.pixel(5, 30), dark);
  EXPECT_EQ(image.pixel(264, 20), dark);
}

TEST_F(ToolbarDragTest, EveryControlShowsItsHint) {
  struct Case {
    QWidget* widget;
    const TControl* control;
  };
  const Case cases[] = {
      {toolbar_, &form_.Panel1},
      {toolbar_->bbtransButton(), &form_.bbtrans},
      {toolbar_->btnclrButton(), &form_.btnclr},
      {toolbar_->btnsaveButton(), &form_.btnsave},
      {toolbar_->btnPenButton(), &form_.btnPen},
      {static_cast<QWidget*>(toolbar_->cbWidthList()), &form_.cbWidth},
      {static_cast<QWidget*>(toolbar_->cbCOlorList()), &form_.cbCOlor},
      {static_cast<QWidget*>(toolbar_->btnquitButton()), &form_.btnquit},
  };
  for (const Case& c : cases) {
    // An empty hint would match an empty tool tip and prove nothing.
    ASSERT_FALSE(c.control->Hint.empty());
    EXPECT_EQ(c.widget->toolTip(), QString::fromStdString(c.control->Hint));
    // Each side is relative to its parent: the toolbar to the window, the other widgets to the
    // toolbar, as the controls are to the panel.
    EXPECT_EQ(c.widget->geometry(), QRect(static_cast<int>(c.control->Left()), static_cast<int>(c.control->Top()),
                                          c.control->Width(), c.control->Height()));
  }
}

}  // namespace

namespace {

TEST_F(ToolbarDragTest, DoubleClickOnTheBareSurfaceIsTwoPressesAndTwoReleases) {
  std::vector<std::string> seen;
  form_.Panel1.OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int x, int y) {
    // The second press must reach the same handler as the first, told apart only by ssDouble. Qt
    // reports it as an event of its own kind, so a widget handling plain presses alone would lose
    // it.
    seen.push_back((s & ssDouble ? "double-down " : "down ") + std::to_string(x) + "," + std::to_string(y));
  };
  form_.Panel1.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { seen.push_back("up"); };
  QTest::mouseMove(window_.windowHandle(), QPoint(8, 15));
  QTest::mouseDClick(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
  EXPECT_EQ(seen, (std::vector<std::string>{"down 8,15", "up", "double-down 8,15", "up"}));
}

}  // namespace
