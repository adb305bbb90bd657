// The toolbar on a started form: the user's clicks and picks run the form's own handlers.
#include <QAbstractItemView>

#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/speed_button.h"
#include "toolbar_fixture.h"

namespace {

class ToolbarWiringTest : public ToolbarFixture {
 protected:
  // The form is created and shown before the base SetUp builds the widget, so the toolbar meets a
  // form that is already started. The fake screen takes the same 800 x 456 as the fixture's
  // window.
  void SetUp() override {
    desktop_.screen_width = 800;
    desktop_.screen_height = 456;
    desktop_.PaintScreenPattern();
    form_.FormCreate(&form_);
    form_.FormShow(&form_);
    ToolbarFixture::SetUp();
    ASSERT_TRUE(form_.IsPenMode());
  }
  // The face's entry as the widget shows it.
  static QImage Face(OwnerDrawCombo* combo) { return combo->grab().toImage().copy(combo->faceEntryRect()); }
  // Counts the pixels of one colour. The masks drop the alpha byte, so that only red, green and
  // blue decide, and each match adds 1 to n.
  static int CountColour(const QImage& image, QRgb c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
  }
};

TEST_F(ToolbarWiringTest, ModeButtonsSwitchTheModeAndTheListsFollow) {
  Click(CentreOf(form_.btnclr));
  EXPECT_TRUE(form_.IsEraserMode());
  EXPECT_TRUE(toolbar_->cbWidthList()->isEnabled());
  EXPECT_FALSE(toolbar_->cbCOlorList()->isEnabled());
  // Cell 3 is what a button shows while its mode is on, cell 0 what the pen button falls back to
  // once it is off.
  EXPECT_EQ(toolbar_->btnclrButton()->shownCell(), 3);
  EXPECT_EQ(toolbar_->btnPenButton()->shownCell(), 0);
  // One width list serves both modes: it shows Eindex while erasing and Pindex while drawing, as
  // the end of this test checks.
  EXPECT_EQ(toolbar_->cbWidthList()->currentIndex(), form_.Eindex);
  EXPECT_GT(CountColour(Face(toolbar_->cbWidthList()), qRgb(0x80, 0x80, 0x80)), 0) << "eraser preview: a grey block";

  Click(CentreOf(form_.bbtrans));
  EXPECT_TRUE(form_.IsBrowseMode());
  EXPECT_FALSE(toolbar_->cbWidthList()->isEnabled());
  EXPECT_EQ(toolbar_->bbtransButton()->shownCell(), 3);

  Click(CentreOf(form_.btnPen));
  EXPECT_TRUE(form_.IsPenMode());
  EXPECT_TRUE(toolbar_->cbCOlorList()->isEnabled());
  EXPECT_EQ(toolbar_->cbWidthList()->currentIndex(), form_.Pindex);
  EXPECT_GT(CountColour(Face(toolbar_->cbWidthList()), qRgb(0, 0, 0)), 0) << "pen preview: a black line";
}

TEST_F(ToolbarWiringTest, DoubleClickOnEraserButtonClearsTheInkAndStaysInEraserMode) {
  // The stroke goes straight to the form's mouse handlers, since the window under test holds only
  // the toolbar.
  form_.Image1MouseDown(&form_.Image1, mbLeft, 0, 100, 100);
  form_.Image1MouseMove(&form_.Image1, ssLeft, 140, 120);
  form_.Image1MouseUp(&form_.Image1, mbLeft, 0, 140, 120);
  auto has_ink = [&] {
    for (int y = 0; y < form_.bmPen->Height(); ++y)
      for (int x = 0; x < form_.bmPen->Width(); ++x)
        if (form_.bmPen->Pixel(x, y) != KeyColor) return true;
    return false;
  };
  // Without ink here the check after the double click would pass for nothing.
  ASSERT_TRUE(has_ink());
  // A double click starts with a plain press and release, so the button must still be down after
  // both clicks.
  DoubleClick(CentreOf(form_.btnclr));
  EXPECT_FALSE(has_ink());
  EXPECT_TRUE(form_.IsEraserMode());
  EXPECT_TRUE(form_.btnclr.Down());
}

TEST_F(ToolbarWiringTest, PickingASwatchAndAWidthChangesThePen) {
  toolbar_->cbCOlorList()->setFocus();
  // One Down key moves a closed list one entry on: here from 0 to 1, in the width list below from
  // 1 to 2.
  QTest::keyClick(toolbar_->cbCOlorList(), Qt::Key_Down);
  EXPECT_EQ(form_.cbCOlor.ItemIndex(), 1);
  EXPECT_EQ(form_.PColor, clAqua);  // the second swatch

  toolbar_->cbWidthList()->setFocus();
  QTest::keyClick(toolbar_->cbWidthList(), Qt::Key_Down);
  EXPECT_EQ(form_.cbWidth.ItemIndex(), 2);
  EXPECT_EQ(form_.Pindex, 2);
}

TEST_F(ToolbarWiringTest, ModeChangeByTheProgramMovesNoListAndFiresNoClick) {
  // Taken before the switch: if the list and form_.Eindex moved together, comparing them with each
  // other would show nothing.
  const int eraser_index = form_.Eindex;
  form_.NextMode();  // what the hot key does: pen to eraser
  ASSERT_TRUE(form_.IsEraserMode());
  EXPECT_EQ(toolbar_->btnclrButton()->shownCell(), 3);
  EXPECT_EQ(toolbar_->cbWidthList()->currentIndex(), eraser_index);
  EXPECT_EQ(form_.Eindex, eraser_index) << "the width list's change must not have fired";
}

TEST_F(ToolbarWiringTest, DroppedToolbarIsPulledBackInsideTheWindow) {
  // Plain window points, because the fixture's helpers map through the toolbar's position, which
  // changes during the drag.
  QTest::mousePress(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
  QTest::mouseMove(window_.windowHandle(), QPoint(790, 450));
  QTest::mouseRelease(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(790, 450));
  // The left edge is 535 and the top 425, so the right and bottom edges meet those of the window.
  EXPECT_EQ(toolbar_->geometry(), QRect(800 - 265, 456 - 31, 265, 31));
}

}  // namespace
