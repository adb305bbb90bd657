/*
 * Watches the application's paint events and adds surface damage for each rectangle painted in one
 * window. A rectangle goes from the widget's coordinates to the window's, then to buffer pixels,
 * and through ToSurfaceUnits to the surface's units. The filter returns false on every path, so
 * the widgets still get their events and paint as usual.
 */
#include "platform/wayland/paint_damage.h"

#include <wayland-client.h>

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>
#include <cmath>

#include "platform/wayland/surface_units.h"

PaintDamage::PaintDamage(QWidget& window, wl_surface* surface, std::function<int()> scale)
    : window_(window), surface_(surface), scale_(std::move(scale)) {
  // Every widget of the window, its pop-ups and those made later included.
  qApp->installEventFilter(this);
}

PaintDamage::~PaintDamage() { qApp->removeEventFilter(this); }

bool PaintDamage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &window_) return false;
  const int scale = scale_();
  if (scale <= 1) return false;  // Qt's own damage is exact
  const QPoint at = widget->mapTo(&window_, QPoint(0, 0));
  const qreal ratio = window_.devicePixelRatioF();  // buffer pixels per Qt pixel
  for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
    const QRect in_window = r.translated(at);
    const int left = static_cast<int>(std::floor(in_window.left() * ratio));
    const int top = static_cast<int>(std::floor(in_window.top() * ratio));
    // QRect::right() is the last column inside, hence the + 1. At ratio 1.5, left 3 and width 3
    // span 4.5 to 9: left becomes 4, right 9.
    const int right = static_cast<int>(std::ceil((in_window.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((in_window.bottom() + 1) * ratio));
    const SurfaceRect units = ToSurfaceUnits({left, top, right - left, bottom - top}, scale);
    wl_surface_damage(surface_, units.x, units.y, units.width, units.height);
  }
  return false;
}
