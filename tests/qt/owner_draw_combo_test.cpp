// The width and swatch lists: who fires OnChange, and that every entry shows exactly
// what the form draws.
#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/bit_btn.h"
#include "platform/qt/drop_down_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <functional>

#include "toolbar_fixture.h"

namespace {

class OwnerDrawComboTest : public ToolbarFixture {
 protected:
  // Both lists write to log_ in place of the form's own OnChange. The index is read while the
  // handler runs, so an entry such as "cbWidth.change 2" also proves that ItemIndex was already
  // the new one when the event fired.
  void SetUp() override {
    ToolbarFixture::SetUp();
    form_.cbWidth.OnChange = [this](TObject*) { log_.push_back("cbWidth.change " + std::to_string(form_.cbWidth.ItemIndex())); };
    form_.cbCOlor.OnChange = [this](TObject*) { log_.push_back("cbCOlor.change " + std::to_string(form_.cbCOlor.ItemIndex())); };
    window_.activateWindow();
    // Key events and focus need an active window, and activation comes from the window system some
    // time after the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // What the form's handler draws for an entry of w x h on the given background.
  QImage Expected(TComboBox& list, int index, int w, int h, QColor background) {
    // A second box borrows the form's handler and draws on its own surface, so the expected
    // picture is made without touching the list under test or going through the Qt widget.
    TComboBox reference;
    reference.OnDrawItem = list.OnDrawItem;
    reference.Surface.SetSize(w, h);
    TCanvas& canvas = reference.Canvas();
    // TColor holds red in the lowest byte, then green, then blue: red 255, green 128, blue 0
    // becomes 0x0080FF. Giving the bytes in Qt's order would swap red and blue.
    canvas.Brush.SetColor(static_cast<TColor>(background.red()) | background.green() << 8 | background.blue() << 16);
    // The background has to be there before the handler runs, as whatever the handler leaves
    // unpainted is compared as well.
    canvas.FillRect(TCanvasRect{0, 0, w, h});
    reference.DrawItem(index, Rect(0, 0, w, h), TOwnerDrawState{});
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor c = reference.Surface.Pixel(x, y);
        // This undoes the byte order above: the low byte goes back to red, since qRgb takes red,
        // green, blue.
        image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
    return image;
  }

  // Counts the pixels whose colour differs, leaving out the alpha byte, which a grabbed image and
  // an RGB32 image need not share. Images of unequal size give -1, which fails a comparison with 0
  // and does not pass for a difference in a test for more than 0.
  static int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
  }
};

TEST_F(OwnerDrawComboTest, KeyboardPickFiresOnChangeWithTheNewIndex) {
  // Set by the program, so it logs nothing. The one entry expected below comes from the Down key,
  // which goes from 1 to 2.
  form_.cbWidth.SetItemIndex(1);
  toolbar_->cbWidthList()->setFocus();
  QTest::keyClick(toolbar_->cbWidthList(), Qt::Key_Down);
  EXPECT_EQ(log_, std::vector<std::string>{"cbWidth.change 2"});
  EXPECT_EQ(toolbar_->cbWidthList()->currentIndex(), 2);
}

TEST_F(OwnerDrawComboTest, MousePickInTheOpenListFiresOnChange) {
  form_.cbCOlor.SetItemIndex(0);
  OwnerDrawCombo* combo = toolbar_->cbCOlorList();
  combo->showPopup();
  QAbstractItemView* view = combo->dropDown();
  ASSERT_TRUE(view->isVisible());
  // visualRect answers in the viewport's coordinates, which is why the click goes to the viewport
  // and not to the view.
  const QRect entry = view->visualRect(view->model()->index(9, 0));
  ASSERT_FALSE(entry.isEmpty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
  EXPECT_EQ(log_, std::vector<std::string>{"cbCOlor.change 9"});
  EXPECT_EQ(form_.cbCOlor.ItemIndex(), 9);
}

TEST_F(OwnerDrawComboTest, ChangesByTheProgramFireNothing) {
  form_.cbWidth.SetItemIndex(3);
  form_.cbCOlor.SetItemIndex(12);
  // Switching a list off and on is covered along with the index, as either could be taken for a
  // pick when the widget is brought into line with the control.
  form_.cbCOlor.SetEnabled(false);
  form_.cbWidth.SetEnabled(false);
  form_.cbWidth.SetEnabled(true);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(toolbar_->cbWidthList()->currentIndex(), 3);
  EXPECT_EQ(toolbar_->cbCOlorList()->currentIndex(), 12);
  EXPECT_FALSE(toolbar_->cbCOlorList()->isEnabled());
  EXPECT_TRUE(toolbar_->cbWidthList()->isEnabled());
}

TEST_F(OwnerDrawComboTest, DisabledListTakesNoPickAndKeepsItsSelection) {
  form_.cbCOlor.SetItemIndex(4);
  form_.cbCOlor.SetEnabled(false);
  // Pointer and keyboard are both tried, since a pick can arrive by either road.
  QTest::mouseClick(toolbar_->cbCOlorList(), Qt::LeftButton);
  QTest::keyClick(toolbar_->cbCOlorList(), Qt::Key_Down);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(form_.cbCOlor.ItemIndex(), 4);
}

TEST_F(OwnerDrawComboTest, ListsHoldTheirEntriesAndShowThemAllWhenOpen) {
  EXPECT_EQ(toolbar_->cbWidthList()->count(), 5);
  EXPECT_EQ(toolbar_->cbCOlorList()->count(), 16);
  for (OwnerDrawCombo* combo : {toolbar_->cbWidthList(), toolbar_->cbCOlorList()}) {
    combo->showPopup();
    QAbstractItemView* view = combo->dropDown();
    ASSERT_TRUE(view->isVisible());
    for (int i = 0; i < combo->count(); ++i) {
      const QRect entry = view->visualRect(view->model()->index(i, 0));
      EXPECT_EQ(entry.height(), 20) << i;
      // The whole row must lie inside the viewport. At 20 pixels a row, the sixteen colours need a
      // viewport at least 320 high and the five widths one of 100.
      EXPECT_TRUE(view->viewport()->rect().contains(entry)) << "entry " << i << " must show without scrolling";
    }
    combo->hidePopup();
  }
}

TEST_F(OwnerDrawComboTest, OpenListEntriesShowExactlyWhatTheFormDraws) {
  struct Case {
    int mode;
    TComboBox* list;
    OwnerDrawCombo* combo;
  };
  const Case cases[] = {
      {nmPen, &form_.cbWidth, toolbar_->cbWidthList()},
      {nmEraser, &form_.cbWidth, toolbar_->cbWidthList()},
      {nmPen, &form_.cbCOlor, toolbar_->cbCOlorList()},
  };
  for (const Case& c : cases) {
    // The mode is set before the list opens, so the entries drawn for it are those of this case.
    form_.Nmode = c.mode;
    c.list->SetItemIndex(0);
    c.combo->showPopup();
    QAbstractItemView* view = c.combo->dropDown();
    ASSERT_TRUE(view->isVisible());
    // A highlighted entry lies on the highlight colour, while the expected pictures are made on
    // the base colour. Current entry and selection are separate things in a Qt view, so both are
    // cleared.
    view->setCurrentIndex(QModelIndex());  // no entry highlighted or focused
    view->selectionModel()->clearSelection();
    const QImage shown = view->viewport()->grab().toImage();
    // The active group is asked for by name, so that the colour does not depend on which window is
    // active at this moment.
    const QColor base = c.combo->palette().color(QPalette::Active, QPalette::Base);
    int drawn_entries = 0;
    for (int i = 0; i < c.combo->count(); ++i) {
      const QRect r = view->visualRect(view->model()->index(i, 0));
      const QImage expected = Expected(*c.list, i, r.width(), r.height(), base);
      EXPECT_EQ(DifferingPixels(shown.copy(r), expected), 0) << "mode " << c.mode << " entry " << i;
      // Guards against two empty pictures agreeing. Index -1 belongs to no entry, so an entry
      // counts as drawn only if its picture differs from the one for -1 in at least one pixel.
      drawn_entries += DifferingPixels(expected, Expected(*c.list, -1, r.width(), r.height(), base)) > 0;
    }
    EXPECT_EQ(drawn_entries, c.combo->count()) << "the form must have drawn something in every entry";
    c.combo->hidePopup();
  }
}

TEST_F(OwnerDrawComboTest, ClosedFaceShowsTheSelectedEntryAsTheFormDrawsIt) {
  form_.Nmode = nmPen;
  struct Case {
    TComboBox* list;
    OwnerDrawCombo* combo;
    int index;
  };
  for (const Case& c : {Case{&form_.cbWidth, toolbar_->cbWidthList(), 2}, Case{&form_.cbCOlor, toolbar_->cbCOlorList(), 5}}) {
    c.list->SetItemIndex(c.index);
    // A focused control may show its entry differently, and the expected picture is made for the
    // plain state.
    c.combo->clearFocus();
    const QImage shown = c.combo->grab().toImage();
    // Only the entry's own rectangle is compared. The frame and arrow around it are not drawn by
    // the form.
    const QRect r = c.combo->faceEntryRect();
    EXPECT_EQ(r.height(), 20);
    const QImage expected = Expected(*c.list, c.index, r.width(), r.height(), c.combo->palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(DifferingPixels(shown.copy(r), expected), 0);
  }
}

TEST_F(OwnerDrawComboTest, SelectedEntryIsDrawnOnTheHighlight) {
  form_.Nmode = nmEraser;
  OwnerDrawCombo* combo = toolbar_->cbWidthList();
  TOwnerDrawState selected;
  selected.Selected = true;
  // The entry is asked for directly, without opening the list. The expected picture uses the
  // default draw state on the highlight colour, so the two agree only if selection changes the
  // background and nothing else.
  const QImage shown = combo->renderEntry(0, QSize(40, 20), selected);
  const QColor highlight = combo->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(DifferingPixels(shown, Expected(form_.cbWidth, 0, 40, 20, highlight)), 0);
  // The corner is checked by itself, so that the highlight is tested against the palette and not
  // only against another drawing by the same handler.
  EXPECT_EQ(QColor(shown.pixel(0, 0)), highlight) << "the background outside the preview";
}

}  // namespace

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  // The filter only watches: eventFilter returns false, so the widget still gets its paint.
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

TEST_F(OwnerDrawComboTest, ModeChangeRedrawsBothListsEvenWhenTheirStateStaysTheSame) {
  form_.Nmode = nmPen;
  form_.btnPen.SetDown(true);
  form_.cbWidth.SetItemIndex(1);
  form_.cbCOlor.SetItemIndex(1);
  // Lets the paints caused by the preparation run out before the counters are attached. Otherwise
  // they could be counted as the redraw the test is looking for.
  QApplication::processEvents();
  PaintCounter width_paints(toolbar_->cbWidthList()), colour_paints(toolbar_->cbCOlorList());
  // What a switch to eraser mode does to the toolbar when the width index stays put.
  form_.Nmode = nmEraser;
  form_.btnclr.SetDown(true);
  // The index is 1 already, so this assignment changes nothing. The redraw has to come from the
  // change of mode, and the colour list, whose index is not even set again, must get one too.
  form_.cbWidth.SetItemIndex(1);
  QApplication::processEvents();
  EXPECT_GT(width_paints.paints, 0);
  EXPECT_GT(colour_paints.paints, 0);
}

}  // namespace

namespace {

// Delivers the paints of the widgets it watches itself, and knows while one runs.
class PaintWatch : public QObject {
 public:
  void watch(QWidget* w) { w->installEventFilter(this); }
  bool painting() const { return depth_ > 0; }
  // Runs the paint itself and returns true, so Qt does not deliver it a second time. As event()
  // returns only when the widget has finished, depth_ is above 0 for exactly as long as a watched
  // paint runs, which a plain filter, called only before delivery, could not tell.
  bool eventFilter(QObject* watched, QEvent* e) override {
    // An object whose paint is being delivered is let through, so the filter does not deliver to
    // it from inside its own delivery.
    if (e->type() != QEvent::Paint || delivering_ == watched) return false;
    // Paints can nest, one watched widget being painted within another's paint. The outer one is
    // kept and put back, and depth_ goes to 2 and back to 1 meanwhile.
    QObject* outer = delivering_;
    delivering_ = watched;
    ++depth_;
    watched->event(e);
    --depth_;
    delivering_ = outer;
    return true;
  }

 private:
  int depth_ = 0;
  QObject* delivering_ = nullptr;
};

// A paint may not run the form: a handler's failure would open a modal box from inside it.
TEST_F(OwnerDrawComboTest, ListsDrawTheirEntriesOutsideEveryPaint) {
  PaintWatch paints;
  int drawn = 0, drawn_in_paint = 0;
  for (TComboBox* list : {&form_.cbWidth, &form_.cbCOlor}) {
    // The capture copies the form's handler before the assignment replaces it, so the wrapper
    // counts the call and then still draws what the form draws.
    list->OnDrawItem = [this, &paints, &drawn, &drawn_in_paint, handler = list->OnDrawItem](
                           TComboBox* c, int i, TRect r, TOwnerDrawState s) {
      ++drawn;
      drawn_in_paint += paints.painting();
      handler(c, i, r, s);
    };
  }
  for (OwnerDrawCombo* combo : {toolbar_->cbWidthList(), toolbar_->cbCOlorList()}) {
    paints.watch(combo);
    // An item view paints its rows on its viewport, so that is the widget to watch, not the list
    // around it.
    paints.watch(combo->dropDown()->viewport());
  }
  form_.Nmode = nmPen;
  form_.cbWidth.SetItemIndex(2);
  form_.cbCOlor.SetItemIndex(3);
  // Goes through the occasions on which an entry may need drawing afresh: a forced repaint,
  // opening, a mode change while open, closing, and a mode change with focus while closed.
  // repaint() paints at once, so a drawing put off until the paint would be caught there.
  for (OwnerDrawCombo* combo : {toolbar_->cbWidthList(), toolbar_->cbCOlorList()}) {
    combo->repaint();
    combo->showPopup();
    ASSERT_TRUE(combo->dropDown()->isVisible());
    combo->dropDown()->viewport()->repaint();
    // The mode is set ahead of the button, so that a redraw set off by SetDown already finds the
    // new one.
    form_.Nmode = nmEraser;
    form_.btnclr.SetDown(true);
    QApplication::processEvents();
    combo->dropDown()->viewport()->repaint();
    combo->hidePopup();
    form_.Nmode = nmPen;
    form_.btnPen.SetDown(true);
    combo->setFocus();
    combo->repaint();
  }
  // Without any drawing at all the check below would pass and prove nothing.
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(drawn_in_paint, 0);
}

}  // namespace

namespace {

// The open list is a child of the control's window, where the toolkit's popup would lie, and
// answers the keys and the pointer as that popup does.
class DropDownTest : public OwnerDrawComboTest {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves only the function it stands in. This wrapper stops here as well if
    // the window did not become active.
    ASSERT_NO_FATAL_FAILURE(OwnerDrawComboTest::SetUp());
    form_.Nmode = nmPen;
    form_.cbCOlor.SetItemIndex(2);
  }
  OwnerDrawCombo* Combo() const { return toolbar_->cbCOlorList(); }
  // The centre of entry row of the open list, in the window.
  QPoint EntryInWindow(int row) {
    // Call this with the list open, when its rows are laid out. mapTo needs the window to be an
    // ancestor of the viewport, which holds because the list is its child.
    DropDownList* list = Combo()->dropDown();
    return list->viewport()->mapTo(&window_, list->visualRect(list->model()->index(row, 0)).center());
  }
};

TEST_F(DropDownTest, OpensAsAChildBelowTheControlAndNoOtherWindowShows) {
  Combo()->showPopup();
  DropDownList* list = Combo()->dropDown();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->parentWidget(), &window_);
  EXPECT_EQ(VisibleWindows(), QWidgetList{&window_}) << "a window other than the control's shows";
  // As a child, the list has its geometry in window coordinates. Its top equals the control's top
  // plus its height, the first row of pixels under the control.
  EXPECT_EQ(list->geometry().top(), Combo()->mapTo(&window_, QPoint(0, Combo()->height())).y());
  EXPECT_EQ(list->geometry().left(), Combo()->mapTo(&window_, QPoint()).x());
  EXPECT_EQ(list->currentIndex().row(), 2) << "the open list starts on the selected entry";
  EXPECT_EQ(QApplication::focusWidget(), list) << "the open list does not have the keyboard";
}

// A toolbar dropped at the window's lower edge: the list opens above the control, whole.
TEST_F(DropDownTest, OpensAboveTheControlWhereTheWindowEndsBelowIt) {
  // The panel is 31 high, so it now ends exactly at the window's lower edge and leaves no room
  // below for the list.
  form_.Panel1.SetBounds(0, window_.height() - 31, 265, 31);
  Combo()->showPopup();
  DropDownList* list = Combo()->dropDown();
  ASSERT_TRUE(list->isVisible());
  // QRect::bottom() is top + height - 1, the last row inside. Adding 1 gives the first row beneath
  // the list, which must be the control's top.
  EXPECT_EQ(list->geometry().bottom() + 1, Combo()->mapTo(&window_, QPoint()).y());
  EXPECT_TRUE(window_.rect().contains(list->geometry())) << "the list does not lie wholly inside the window";
  for (int row = 0; row < Combo()->count(); ++row)
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)))) << row;
}

TEST_F(DropDownTest, KeysMoveOverTheEntriesReturnPicksEscapeKeepsTheSelection) {
  struct Case {
    const char* name;
    std::vector<Qt::Key> keys;
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {"Down Down Return", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {"cbCOlor.change 4"}},
      {"Up Return", {Qt::Key_Up, Qt::Key_Return}, {"cbCOlor.change 1"}},
      {"Down Escape", {Qt::Key_Down, Qt::Key_Escape}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts from entry 2: two Downs reach 4 and one Up reaches 1. The log is cleared
    // afterwards, so that it holds only what the keys cause.
    form_.cbCOlor.SetItemIndex(2);
    log_.clear();
    Combo()->showPopup();
    // The receiver is looked up anew for each key, as the keyboard passes to the list when it
    // opens and may leave it when it closes.
    for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(Combo()->dropDown()->isVisible()) << "the list stayed open";
    EXPECT_EQ(log_, c.fired);
    // "cbCOlor.change " is 15 characters long, so substr(15) leaves the index: "cbCOlor.change 4"
    // gives 4. With nothing fired the selection must still be 2.
    EXPECT_EQ(form_.cbCOlor.ItemIndex(), c.fired.empty() ? 2 : std::stoi(c.fired[0].substr(15)));
  }
}

TEST_F(DropDownTest, PressOnTheControlDraggedOntoAnEntryPicksItOnRelease) {
  const QPoint face = Combo()->mapTo(&window_, Combo()->rect().center());
  // Sent to the native window and not to a widget, so that Qt decides who gets the press, the
  // moves and the release, as it does with a real pointer.
  QTest::mousePress(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, face);
  ASSERT_TRUE(Combo()->dropDown()->isVisible()) << "the press did not open the list";
  const QPoint entry = EntryInWindow(7);
  // A stop halfway makes this a drag that travels from the control to the entry, not a single
  // jump.
  QTest::mouseMove(window_.windowHandle(), (face + entry) / 2);
  QTest::mouseMove(window_.windowHandle(), entry);
  QTest::mouseRelease(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, entry);
  EXPECT_FALSE(Combo()->dropDown()->isVisible());
  EXPECT_EQ(log_, std::vector<std::string>{"cbCOlor.change 7"});
}

TEST_F(DropDownTest, PressBesideTheOpenListClosesItWithNothingChanged) {
  Combo()->showPopup();
  ASSERT_TRUE(Combo()->dropDown()->isVisible());
  // On the toolbar's other list: it must not open, and nothing is picked.
  const QPoint other = toolbar_->cbWidthList()->mapTo(&window_, toolbar_->cbWidthList()->rect().center());
  // Goes through the native window, so the click meets whatever guards the open list. Sent
  // straight to the other list, it would bypass that.
  QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, other);
  EXPECT_FALSE(Combo()->dropDown()->isVisible());
  EXPECT_FALSE(toolbar_->cbWidthList()->dropDown()->isVisible()) << "the press beside the list went on";
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(form_.cbCOlor.ItemIndex(), 2);
}

// Something else taking the keyboard (a question asked from elsewhere) or the window's size
// changing closes the open list, with nothing picked.
TEST_F(DropDownTest, FocusTakenElsewhereOrTheWindowResizedClosesTheList) {
  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"focus", [this] { toolbar_->btnquitButton()->setFocus(Qt::OtherFocusReason); }},
      {"resize", [this] { window_.resize(window_.width() + 10, window_.height()); }},
  };
  // The list is opened again for the second case, so this also covers that one closed by loss of
  // focus can be reopened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Combo()->showPopup();
    ASSERT_TRUE(Combo()->dropDown()->isVisible());
    c.act();
    // The effects of a focus or size change may be waiting as events, so they are let through
    // before the check.
    QApplication::processEvents();
    EXPECT_FALSE(Combo()->dropDown()->isVisible()) << "the list stayed open";
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(form_.cbCOlor.ItemIndex(), 2);
}

TEST_F(DropDownTest, ListDisabledWhileOpenCloses) {
  Combo()->showPopup();
  ASSERT_TRUE(Combo()->dropDown()->isVisible());
  form_.cbCOlor.SetEnabled(false);
  // No events are processed in between: the list has to be closed by the time SetEnabled returns.
  EXPECT_FALSE(Combo()->dropDown()->isVisible());
  EXPECT_TRUE(log_.empty());
}

}  // namespace
