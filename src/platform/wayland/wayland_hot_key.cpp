#include "platform/wayland/wayland_hot_key.h"

#include <QApplication>
#include <QKeyEvent>

WaylandHotKey::WaylandHotKey(QWidget& window, std::function<void()> pressed)
    : window_(&window), pressed_(std::move(pressed)) {
  // On the application: the press goes to whichever of the window's widgets has the focus.
  qApp->installEventFilter(this);
}

WaylandHotKey::~WaylandHotKey() {
  if (qApp) qApp->removeEventFilter(this);
}

bool WaylandHotKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Backtab) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !window_ || widget->window() != window_) return false;
  if (pressed_) pressed_();
  return true;
}
