#include "platform/qt/picture_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/mouse_mapping.h"
#include "platform/qt/widget_geometry.h"

namespace {

QPoint SurfacePoint(QPointF position, qreal dpr) {
  return QPoint(static_cast<int>(std::floor(position.x() * dpr)), static_cast<int>(std::floor(position.y() * dpr)));
}

}  // namespace

PictureWidget::PictureWidget(TImage& image, const PaintKey& key, QWidget* parent)
    : QWidget(parent), image_(image), key_(key) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  pace_timer_.setSingleShot(true);
  pace_timer_.setTimerType(Qt::PreciseTimer);
  connect(&pace_timer_, &QTimer::timeout, this, &PictureWidget::flushChanges);
  image_.OnInvalidate = [this](const TCanvasRect& r) { invalidate(r); };
  image_.OnStateChange = [this] { syncFromControl(); };
  syncFromControl();
}

PictureWidget::~PictureWidget() {
  image_.OnInvalidate = nullptr;
  image_.OnStateChange = nullptr;
}

void PictureWidget::syncFromControl() {
  const qreal dpr = devicePixelRatioF();
  setGeometry(ToLogical(QRect(ClampToInt(image_.Left()), ClampToInt(image_.Top()), image_.Width(), image_.Height()),
                        dpr));
  setVisible(image_.Visible());
}

void PictureWidget::invalidate(const TCanvasRect& r) {
  const std::int64_t left = std::max<std::int64_t>(r.Left, 0), top = std::max<std::int64_t>(r.Top, 0);
  const std::int64_t right = std::min<std::int64_t>(r.Right, image_.Picture().Width());
  const std::int64_t bottom = std::min<std::int64_t>(r.Bottom, image_.Picture().Height());
  if (right <= left || bottom <= top) return;
  pending_ += QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top));
  if (pace_timer_.isActive()) return;
  const qint64 since = since_flush_.isValid() ? since_flush_.elapsed() : paceMs();
  if (since >= paceMs()) {
    flushChanges();
  } else {
    pace_timer_.start(static_cast<int>(paceMs() - since));
  }
}

void PictureWidget::flushChanges() {
  pace_timer_.stop();
  since_flush_.start();
  if (pending_.isEmpty()) return;
  const QRegion changed = std::exchange(pending_, QRegion());
  const qreal dpr = devicePixelRatioF();
  const QPoint at(ClampToInt(image_.Left()), ClampToInt(image_.Top()));
  for (const QRect& device : changed) {
    update(ToLogical(device, dpr));
    if (pictureChanged) pictureChanged(device.translated(at));
  }
}

int PictureWidget::paceMs() const {
  const QScreen* s = screen();
  const qreal hz = s && s->refreshRate() >= 30 ? s->refreshRate() : 60;
  return std::max(1, static_cast<int>(500 / hz));
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const qreal dpr = devicePixelRatioF();
  QRegion rest = event->region();
  if (image_.HasPicture()) {
    const TBitmap& picture = image_.Picture();
    for (const QRect& r : event->region()) PaintSurface(painter, picture, ToDevice(r, dpr), key_);
    rest -= ToLogical(QRect(0, 0, picture.Width(), picture.Height()), dpr);
  }
  // Where there is no picture (yet) the window's own colour shows.
  for (const QRect& r : rest) painter.fillRect(r, Qt::white);
}

QPoint PictureWidget::surfacePos(const QMouseEvent& event) const {
  return SurfacePoint(event.position(), devicePixelRatioF());
}

// A left release that never arrived (a modal box opened during the stroke and took it):
// the control gets it now, before this event, or later moves with no button held would
// go on drawing. Seen as this event's buttons lacking the left one, or as a new left press.
void PictureWidget::endMissedRelease(const QMouseEvent& event) {
  if (!left_held_) return;
  const bool new_left_press = event.type() != QEvent::MouseMove && event.button() == Qt::LeftButton;
  if ((event.buttons() & Qt::LeftButton) && !new_left_press) return;
  left_held_ = false;
  const QPoint p = surfacePos(event);
  const TShiftState shift = ToShiftState(event.modifiers(), event.buttons() & ~Qt::MouseButtons(Qt::LeftButton));
  image_.MouseUp(mbLeft, shift, p.x(), p.y());
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
  endMissedRelease(*event);
  const auto button = ToMouseButton(event->button());
  if (!button) return;
  if (*button == mbLeft) left_held_ = true;
  const QPoint p = surfacePos(*event);
  const TShiftState shift = ToShiftState(*event);
  image_.MouseDown(*button, shift, p.x(), p.y());
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  endMissedRelease(*event);
  // Without the left button the pointer is not held: a move that Qt still routes here
  // (another button's implicit grab) but lies off the picture belongs to whatever is there.
  if (!left_held_ && !rect().contains(event->position().toPoint())) return;
  const QPoint p = surfacePos(*event);
  const TShiftState shift = ToShiftState(*event);
  image_.MouseMove(shift, p.x(), p.y());
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  const auto button = ToMouseButton(event->button());
  if (!button) return;
  if (*button == mbLeft) {
    left_held_ = false;
  } else if (!left_held_ && !rect().contains(event->position().toPoint())) {
    return;
  }
  const QPoint p = surfacePos(*event);
  const TShiftState shift = ToShiftState(*event);
  image_.MouseUp(*button, shift, p.x(), p.y());
}

// Qt reports the second press of a double click as a double-click event; the control sees
// it as DblClick (left button only) followed by a press marked ssDouble.
void PictureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  endMissedRelease(*event);
  const auto button = ToMouseButton(event->button());
  if (!button) return;
  if (*button == mbLeft) left_held_ = true;
  const QPoint p = surfacePos(*event);
  const TShiftState shift = ToShiftState(*event) | ssDouble;
  if (*button == mbLeft) image_.DblClick();
  image_.MouseDown(*button, shift, p.x(), p.y());
}
