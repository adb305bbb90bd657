#pragma once
// For a child widget of a window whose alpha the compositing manager shows: while the key
// is to be cleared, the widget's pixels of exactly the key colour are written fully
// transparent, like the picture's, so they are see-through there too.
#include <QGraphicsEffect>

#include "platform/qt/picture_paint.h"

class KeyClearEffect : public QGraphicsEffect {
  Q_OBJECT

 public:
  KeyClearEffect(const PaintKey& key, QObject* parent) : QGraphicsEffect(parent), key_(key) {}
  // While set, the widget paints as it is (to read its true colours); asks for no repaint.
  void setBypass(bool bypass) { bypass_ = bypass; }

 protected:
  void draw(QPainter* painter) override;

 private:
  const PaintKey& key_;
  bool bypass_ = false;
};
