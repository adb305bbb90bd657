#include "platform/qt/hint_label.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <algorithm>

namespace {

// Where the toolkit puts a tool tip: a little right of and below the pointer.
constexpr QPoint kBesidePointer(2, 16);

// What ends a shown hint wherever in the program it happens, as it ends the toolkit's tool tip:
// a press, the wheel, or a key other than a modifier (Ctrl may be held for the loupe).
bool EndsAnyHint(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    case QEvent::KeyPress: {
      const int key = static_cast<const QKeyEvent&>(event).key();
      return key < Qt::Key_Shift || key > Qt::Key_ScrollLock;
    }
    default:
      return false;
  }
}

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

void HintLabel::watch(QWidget& widget) {
  watched_.append(&widget);
  widget.installEventFilter(this);
}

bool HintLabel::watching(const QObject* object) const {
  return std::any_of(watched_.begin(), watched_.end(), [&](const QPointer<QWidget>& w) { return w == object; });
}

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
  // The keys go to whichever widget has the focus, the presses to the picture as well: only
  // while the hint shows does it look at every event.
  qApp->installEventFilter(this);
}

void HintLabel::dismiss() {
  qApp->removeEventFilter(this);
  timeout_.stop();
  for_ = nullptr;
  hide();
}

bool HintLabel::eventFilter(QObject* watched, QEvent* event) {
  if (EndsAnyHint(*event)) {
    if (isVisible()) dismiss();
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !watching(widget)) return false;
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
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::ToolTipChange:
      if (isVisible()) dismiss();
      return false;
    default:
      return false;
  }
}
