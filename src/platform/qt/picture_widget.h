#pragma once
// The display picture on screen: shows the picture control's surface 1:1 and turns the
// pointer's input over it into the control's mouse events.
#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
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

  // Asks now the repaint of every change gathered since the last one.
  void flushChanges();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void invalidate(const TCanvasRect& r);
  QPoint surfacePos(const QMouseEvent& event) const;
  int paceMs() const;
  void endMissedRelease(const QMouseEvent& event);

  TImage& image_;
  const PaintKey& key_;
  // Only a left press holds the pointer: until its release, moves and the release arrive
  // wherever the pointer goes, with coordinates outside the picture.
  bool left_held_ = false;
  // The pointer moves far more often than a screen refreshes, and every repaint is a copy
  // to the X server: changes are gathered (device pixels, picture coordinates) and asked
  // at most once every half frame, so that a change waits at most that long and its ink is
  // on the screen within the frame it was drawn in. A change after a quiet spell is asked
  // at once: a 125 Hz mouse's moves, 8 ms apart, are each shown as they come.
  QRegion pending_;
  QTimer pace_timer_;
  QElapsedTimer since_flush_;
};
