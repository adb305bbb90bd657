// Moves of a held stroke may reach the picture straight from the X connection; Qt, which
// did not see them, then makes up a move to where the pointer already is before the
// release. The control must get each place of the stroke once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "platform/qt/picture_widget.h"

namespace {

class RepeatedMove : public testing::Test {
 protected:
  void SetUp() override {
    image_.SetBounds(0, 0, 100, 80);
    image_.OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
      moves_.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    widget_ = std::make_unique<PictureWidget>(image_, key_, nullptr);
  }

  void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget_.get(), &event);
  }

  TImage image_;
  PaintKey key_;
  std::unique_ptr<PictureWidget> widget_;
  std::vector<std::string> moves_;
};

TEST_F(RepeatedMove, HeldStrokeGetsEachPlaceOnce) {
  Send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);  // where the press was
  Send(QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);  // back to the start: a move
  Send(QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(moves_, (std::vector<std::string>{"20,15", "10,10"}));
}

TEST_F(RepeatedMove, NextStrokeStartsAfresh) {
  Send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
  Send(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(moves_, (std::vector<std::string>{"30,30", "30,30"}));
}

}  // namespace
