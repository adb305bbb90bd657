#pragma once
// The display picture on screen: shows the picture control's surface 1:1 and turns the
// pointer's input over it into the control's mouse events.
#include <QWidget>
#include <functional>

#include "platform/controls.h"
#include "platform/qt/picture_paint.h"

class PictureWidget : public QWidget {
  Q_OBJECT

 public:
  // key: how to paint the see-through colour; owned by the window, read at every paint.
  PictureWidget(TImage& image, const PaintKey& key, QWidget* parent);
  ~PictureWidget() override;

  // Takes the control's bounds and visibility.
  void syncFromControl();

  // A part of the picture changed, in surface (device) pixels; after the repaint is asked.
  std::function<void(const QRect&)> pictureChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void invalidate(const TCanvasRect& r);
  QPoint surfacePos(const QMouseEvent& event) const;

  TImage& image_;
  const PaintKey& key_;
  // Only a left press holds the pointer: until its release, moves and the release arrive
  // wherever the pointer goes, with coordinates outside the picture.
  bool left_held_ = false;
};
