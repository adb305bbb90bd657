#pragma once
// The open list of a drop-down list, shown as a child of the list's window where the toolkit's
// own popup would lie (below the control, or above it where the window ends), never as a window
// of its own (beside an overlay that would never show). While open it has the keyboard (Up,
// Down, Return picks, Escape closes) and the pointer: a press on the control dragged onto an
// entry and released there picks it, as does a click on an entry; a press anywhere else in the
// program closes the list with nothing changed.
#include <QListView>
#include <QPointer>
#include <functional>

class QComboBox;

class DropDownList : public QListView {
  Q_OBJECT

 public:
  explicit DropDownList(QComboBox& combo);
  ~DropDownList() override;

  // Opens over the combo's window with the combo's entry selected; entry_height: of each row.
  void open(int entry_height);
  void close();
  bool isOpen() const { return isVisible(); }

  // The entry picked by the user (the list has closed by then).
  std::function<void(int row)> picked;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // The focus taken by something else (a box asking a question) closes the list, as the
  // toolkit's popup closes when it loses the keyboard.
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The row under a point on the screen, or -1.
  int rowAt(const QPointF& global) const;
  void pick(int row);

  QComboBox& combo_;
  QPointer<QWidget> focus_before_;
};
