// The picture widget: Qt's mouse input turned into the picture control's events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRegion>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/qt/picture_widget.h"
#include "platform/qt/qt_only_window_system.h"

namespace {

class PictureInput : public testing::Test {
 protected:
  void SetUp() override {
    image_.SetBounds(0, 0, 100, 80);
    image_.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { Log("down", b, s, x, y); };
    image_.OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { Log("up", b, s, x, y); };
    image_.OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
      log_.push_back("move " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    image_.OnDblClick = [this](TObject*) { log_.push_back("dblclick"); };
    widget_ = std::make_unique<PictureWidget>(image_, key_, nullptr);
  }

  void Log(const char* what, TMouseButton b, TShiftState s, int x, int y) {
    log_.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) +
                   "," + std::to_string(y));
  }

  // One event as Qt delivers it: buttons are those held after the event.
  void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(pos), QPointF(pos), button, held, mods);
    QApplication::sendEvent(widget_.get(), &event);
  }

  // The places of the moves the control got, in order.
  std::vector<std::string> MovePlaces() const {
    std::vector<std::string> places;
    for (const std::string& entry : log_)
      if (entry.rfind("move ", 0) == 0) places.push_back(entry.substr(entry.rfind(' ') + 1));
    return places;
  }

  TImage image_;
  PaintKey key_;
  std::unique_ptr<PictureWidget> widget_;
  std::vector<std::string> log_;
};

TEST_F(PictureInput, SecondPressOfADoubleClickArrivesAsDblClickThenAMarkedPress) {
  const QPoint p(10, 20);
  Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  const std::string left = std::to_string(mbLeft);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "down " + left + " " + std::to_string(ssLeft) + " 10,20",
                      "up " + left + " 0 10,20",
                      "dblclick",
                      "down " + left + " " + std::to_string(ssLeft | ssDouble) + " 10,20",
                      "up " + left + " 0 10,20",
                  }));
}

// A modal box that opens during a stroke takes its release: the control must get a release
// before the next event, or moves with no button held would go on drawing.
TEST_F(PictureInput, ReleaseThatNeverArrivedEndsTheStrokeBeforeTheNextEvent) {
  const std::string left = std::to_string(mbLeft);
  struct Case {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    std::string then;  // what the control gets after the release
  };
  const Case cases[] = {
      {"a move with no button", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, "move 0 40,30"},
      {"a new left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
       "down " + left + " " + std::to_string(ssLeft) + " 40,30"},
      {"a right press without the left", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
       "down " + std::to_string(mbRight) + " " + std::to_string(ssRight) + " 40,30"},
  };
  for (const Case& c : cases) {
    log_.clear();
    Send(QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    // The release went to the box.
    Send(c.type, QPoint(40, 30), c.button, c.held);
    ASSERT_GE(log_.size(), 4u) << c.name;
    EXPECT_EQ(log_[2].rfind("up " + left + " ", 0), 0u) << c.name << ": got " << log_[2];
    EXPECT_EQ(log_[3], c.then) << c.name;
    Send(QEvent::MouseButtonRelease, QPoint(40, 30), c.button, Qt::NoButton);  // back to no stroke
  }
  // A right press while the left is still held is no missed release.
  log_.clear();
  Send(QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonPress, QPoint(10, 20), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[1].rfind("down " + std::to_string(mbRight), 0), 0u) << log_[1];
}

TEST_F(PictureInput, RightDoubleClickIsAMarkedPressWithoutDblClick) {
  const QPoint p(5, 6);
  Send(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  Send(QEvent::MouseButtonDblClick, p, Qt::RightButton, Qt::RightButton);
  const std::string right = std::to_string(mbRight);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[2], "down " + right + " " + std::to_string(ssRight | ssDouble) + " 5,6");
}

TEST_F(PictureInput, LeftPressHoldsThePointerSoMovesOutsideArriveWithTheirCoordinates) {
  Send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, QPoint(-30, -4), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, QPoint(150, 90), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[1], "move " + std::to_string(ssLeft) + " -30,-4");
  EXPECT_EQ(log_[2], "up " + std::to_string(mbLeft) + " 0 150,90");
}

TEST_F(PictureInput, RightPressDoesNotHoldThePointer) {
  Send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseMove, QPoint(-30, -4), Qt::NoButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, QPoint(-30, -4), Qt::RightButton, Qt::NoButton);
  ASSERT_EQ(log_.size(), 1u) << log_.back();
  // Inside the picture the same release does arrive.
  Send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, QPoint(12, 10), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(log_.back(), "up " + std::to_string(mbRight) + " 0 12,10");
}

TEST_F(PictureInput, KeysAndButtonsHeldMakeTheShiftState) {
  struct Case {
    Qt::KeyboardModifiers mods;
    Qt::MouseButtons held;
    TShiftState expected;
  };
  const Case cases[] = {
      {Qt::NoModifier, Qt::NoButton, 0},
      {Qt::ShiftModifier, Qt::NoButton, ssShift},
      {Qt::ControlModifier, Qt::NoButton, ssCtrl},
      {Qt::AltModifier, Qt::NoButton, ssAlt},
      {Qt::ShiftModifier | Qt::ControlModifier, Qt::RightButton, ssShift | ssCtrl | ssRight},
      {Qt::NoModifier, Qt::MiddleButton | Qt::LeftButton, ssMiddle | ssLeft},
  };
  for (const Case& c : cases) {
    log_.clear();
    Send(QEvent::MouseMove, QPoint(3, 4), Qt::NoButton, c.held, c.mods);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "move " + std::to_string(c.expected) + " 3,4");
  }
}

// A move's handler gets the keys of that move in its shift state; the keyboard's live state,
// which the loupe reads, is asked of the window system and not taken from the move. Here there
// is no keyboard to ask, so no key reads as down, whatever the moves carry.
TEST_F(PictureInput, LiveKeysAreNotTakenFromTheMoveBeingHandled) {
  QtOnlyWindowSystem system;
  std::vector<std::pair<TShiftState, std::pair<bool, bool>>> seen;  // the move's keys, (shift, ctrl) read live
  image_.OnMouseMove = [&](TObject*, TShiftState s, int, int) {
    seen.push_back({s & (ssShift | ssCtrl), {system.KeyDown(TKey::Shift), system.KeyDown(TKey::Ctrl)}});
  };
  Send(QEvent::MouseMove, QPoint(5, 4), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
  Send(QEvent::MouseMove, QPoint(6, 4), Qt::NoButton, Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
  Send(QEvent::MouseMove, QPoint(3, 4), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
  const std::pair<bool, bool> none{false, false};
  EXPECT_EQ(seen, (std::vector<std::pair<TShiftState, std::pair<bool, bool>>>{
                      {ssShift, none}, {ssShift | ssCtrl, none}, {ssCtrl, none}}));
}

// The moves come through Qt's own input route, which hands on every move it is given and
// drops one to where the pointer already is: the control gets each place of a stroke once,
// also where the stroke comes back to its start.
TEST_F(PictureInput, HeldStrokeGetsEachPlaceOnce) {
  widget_->resize(100, 80);
  widget_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
  QWindow* window = widget_->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseMove(window, {10, 10});
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {10, 10});
  log_.clear();
  QTest::mouseMove(window, {10, 10});  // where the press was
  QTest::mouseMove(window, {20, 15});
  QTest::mouseMove(window, {20, 15});
  QTest::mouseMove(window, {10, 10});  // back to the start: a move
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {10, 10});
  EXPECT_EQ(MovePlaces(), (std::vector<std::string>{"20,15", "10,10"}));
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "up " + std::to_string(mbLeft) + " 0 10,10");
}

TEST_F(PictureInput, NextHeldStrokeStartsAfresh) {
  Send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
  Send(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(MovePlaces(), (std::vector<std::string>{"30,30", "30,30"}));
}

class PictureRepaint : public testing::Test {
 protected:
  void SetUp() override {
    image_.SetBounds(0, 0, 200, 100);
    image_.Picture();
    widget_ = std::make_unique<PictureWidget>(image_, key_, nullptr);
    widget_->pictureChanged = [this](const QRect& r) { reported_ += r; };
  }
  void Draw(const QRect& r) {
    image_.Canvas().Brush.SetColor(clRed);
    image_.Canvas().FillRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  }
  TImage image_;
  PaintKey key_;
  std::unique_ptr<PictureWidget> widget_;
  QRegion reported_;
};

TEST_F(PictureRepaint, ChangesWithinAFrameAreGatheredAndNoneIsLost) {
  const QRect first(0, 0, 4, 4);
  Draw(first);
  EXPECT_EQ(reported_, QRegion(first)) << "a change after a quiet spell is passed on at once";
  QRegion drawn(first);
  for (int i = 1; i < 20; ++i) {
    const QRect r(i * 9, i * 4, 5, 3);
    Draw(r);
    drawn += r;
  }
  QElapsedTimer waited;
  waited.start();
  while (reported_ != drawn && waited.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(reported_, drawn) << "every change is passed on within a frame or so";
}

TEST_F(PictureRepaint, FlushPassesOnWhatIsGatheredAtOnce) {
  Draw(QRect(0, 0, 2, 2));
  Draw(QRect(50, 50, 2, 2));
  widget_->flushChanges();
  EXPECT_EQ(reported_, QRegion(QRect(0, 0, 2, 2)) + QRect(50, 50, 2, 2));
}

}  // namespace
