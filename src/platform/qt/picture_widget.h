#pragma once
// The display picture on screen: shows the picture control's surface 1:1 and turns the
// pointer's input over it into the control's mouse events.
#include <QElapsedTimer>
#include <QPointF>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/controls.h"
#include "platform/qt/picture_paint.h"
#include "platform/x11/x11_pointer_moves.h"

class NativeEventFilter;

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

  // Asks now the repaint of every change gathered for the next frame.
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
  int frameMs() const;
  void startStroke(const QMouseEvent& event);
  void endMissedRelease(const QMouseEvent& event);
  // A move of the held stroke read straight from the X connection (see X11HeldMoves).
  bool takeX11Event(const xcb_generic_event_t* event);
  // Every pointer event Qt hands over: first the move owed from the X connection, if any.
  void qtDelivered();
  bool nothingElseClaimsMoves() const;
  void takeMove(const X11PointerEvent& e);

  TImage& image_;
  const PaintKey& key_;
  // Only a left press holds the pointer: until its release, moves and the release arrive
  // wherever the pointer goes, with coordinates outside the picture.
  bool left_held_ = false;
  // Taken at the stroke's press for its moves that skip Qt.
  struct HeldStroke {
    // Where the control's last move (or the press) happened, in Qt's global coordinates:
    // a move to the same place is no move, as Qt reckons.
    QPointF last_global;
    qreal scale = 1;        // device pixels per Qt pixel
    QPointF screen_origin;  // Qt scales global positions about the screen's corner
    QPointF offset;         // this widget's corner in its window, in Qt pixels
    int double_click_distance = 0;
  };
  HeldStroke stroke_;
  std::uint8_t input_opcode_ = 0;
  X11HeldMoves held_moves_;
  std::optional<X11PointerEvent> owed_move_;
  std::unique_ptr<NativeEventFilter> x11_filter_;
  // The pointer moves far more often than a screen refreshes, and every repaint is a copy
  // to the X server: changes are gathered (device pixels, picture coordinates) and asked
  // at most once a frame. A change after a quiet spell is asked at once.
  QRegion pending_;
  QTimer frame_timer_;
  QElapsedTimer since_flush_;
};
