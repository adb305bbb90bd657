#include "platform/qt/drop_down_list.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

DropDownList::DropDownList(QComboBox& combo) : QListView(combo.window()), combo_(combo) {
  setModel(combo_.model());
  setModelColumn(combo_.modelColumn());
  setItemDelegate(combo_.itemDelegate());
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_NoMousePropagation);
  hide();
}

DropDownList::~DropDownList() { qApp->removeEventFilter(this); }

void DropDownList::open(int entry_height) {
  QWidget* window = combo_.window();
  if (parentWidget() != window) setParent(window);
  const int rows = std::max(1, std::min(combo_.count(), combo_.maxVisibleItems()));
  const int height = rows * entry_height + 2 * frameWidth();
  const int width = combo_.width();
  setVerticalScrollBarPolicy(combo_.count() > rows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Below the control; above it where the window ends first, as the toolkit's popup goes.
  QPoint at = combo_.mapTo(window, QPoint(0, combo_.height()));
  const int top = combo_.mapTo(window, QPoint()).y();
  if (at.y() + height > window->height() && top - height >= 0) at.setY(top - height);
  at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width)));
  setGeometry(QRect(at, QSize(width, height)));
  setCurrentIndex(model()->index(combo_.currentIndex(), modelColumn()));
  focus_before_ = QApplication::focusWidget();
  show();
  raise();
  setFocus(Qt::PopupFocusReason);
  qApp->installEventFilter(this);
}

void DropDownList::close() {
  qApp->removeEventFilter(this);
  if (!isVisible()) return;
  const bool had_focus = hasFocus();
  hide();
  if (!had_focus) return;
  if (focus_before_ && focus_before_->isEnabled() && focus_before_->isVisible()) {
    focus_before_->setFocus(Qt::PopupFocusReason);
  } else if (QWidget* window = combo_.window()) {
    window->setFocus(Qt::OtherFocusReason);
  }
}

int DropDownList::rowAt(const QPointF& global) const {
  const QPoint local = viewport()->mapFromGlobal(global.toPoint());
  if (!viewport()->rect().contains(local)) return -1;
  const QModelIndex index = indexAt(local);
  return index.isValid() ? index.row() : -1;
}

void DropDownList::pick(int row) {
  close();
  if (row >= 0 && picked) picked(row);
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !isVisible()) return false;
  const bool mine = widget == this || isAncestorOf(widget);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (mine) return false;
      // Anywhere else: the list closes and the press does nothing more, not even move the
      // focus (the toolkit gave it to the pressed widget already).
      close();
      if (focus_before_ && focus_before_->isEnabled() && focus_before_->isVisible())
        focus_before_->setFocus(Qt::PopupFocusReason);
      return true;
    case QEvent::MouseMove: {
      // A press on the control dragged over the list: the entry under the pointer lights up.
      auto* move = static_cast<QMouseEvent*>(event);
      if (mine || move->buttons() == Qt::NoButton) return false;
      if (const int row = rowAt(move->globalPosition()); row >= 0) setCurrentIndex(model()->index(row, modelColumn()));
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* release = static_cast<QMouseEvent*>(event);
      if (release->button() != Qt::LeftButton) return mine;
      const int row = rowAt(release->globalPosition());
      if (row < 0) return false;  // released beside the list: it stays open
      pick(row);
      return true;
    }
    case QEvent::ToolTip:
      return !mine;  // no hint over the window while the list is open
    case QEvent::WindowDeactivate:
    case QEvent::Resize:  // the window follows a changed screen: the list's place is gone
      if (widget == combo_.window()) close();
      return false;
    default:
      return false;
  }
}

void DropDownList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      pick(currentIndex().isValid() ? currentIndex().row() : -1);
      return;
    case Qt::Key_Escape:
    case Qt::Key_F4:
      close();
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return;  // the focus stays in the open list
    default:
      QListView::keyPressEvent(event);
      event->accept();  // no key reaches the window while the list is open
  }
}

void DropDownList::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index != currentIndex()) setCurrentIndex(index);
  QListView::mouseMoveEvent(event);
}

void DropDownList::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  // A press moves the focus before it arrives: the press itself closes the list.
  if (event->reason() != Qt::MouseFocusReason && isVisible() && !hasFocus()) close();
}
