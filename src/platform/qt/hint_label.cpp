#include "platform/qt/hint_label.h"

#include <QHelpEvent>
#include <algorithm>

namespace {

// Where the toolkit puts a tool tip: a little right of and below the pointer.
constexpr QPoint kBesidePointer(2, 16);

}  // namespace

HintLabel::HintLabel() : QLabel(nullptr) {
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setMargin(2);
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  timeout_.setSingleShot(true);
  timeout_.setInterval(10000);
  connect(&timeout_, &QTimer::timeout, this, &HintLabel::dismiss);
}

void HintLabel::watch(QWidget& widget) { widget.installEventFilter(this); }

void HintLabel::showFor(QWidget& widget, const QString& text, const QPoint& global) {
  QWidget* window = widget.window();
  if (!window || text.isEmpty()) return dismiss();
  if (parentWidget() != window) setParent(window);
  for_ = &widget;
  setText(text);
  adjustSize();
  // Kept inside the window as the toolkit keeps a tool tip on the screen.
  QPoint at = window->mapFromGlobal(global) + kBesidePointer;
  if (at.x() + width() > window->width()) at.rx() -= 4 + width();
  if (at.y() + height() > window->height()) at.ry() -= 24 + height();
  at.rx() = std::clamp(at.x(), 0, std::max(0, window->width() - width()));
  at.ry() = std::clamp(at.y(), 0, std::max(0, window->height() - height()));
  move(at);
  show();
  raise();
  timeout_.start();
}

void HintLabel::dismiss() {
  timeout_.stop();
  for_ = nullptr;
  hide();
}

bool HintLabel::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  switch (event->type()) {
    case QEvent::ToolTip: {
      // A widget with no hint of its own leaves it to its parent, as the toolkit does.
      if (widget->toolTip().isEmpty()) return false;
      auto* help = static_cast<QHelpEvent*>(event);
      showFor(*widget, widget->toolTip(), help->globalPos());
      event->accept();
      return true;
    }
    case QEvent::Leave:
      if (widget == for_) dismiss();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::ToolTipChange:
      if (isVisible()) dismiss();
      return false;
    default:
      return false;
  }
}
