#pragma once
// The hints of a group of widgets (their tool tips), shown as a child of their window where the
// toolkit's tool tip would show, after the toolkit's usual delay, never as a window of its own
// (beside an overlay that would never show). Hidden again when the pointer leaves the widget,
// at a press or a key anywhere in the program, after a while, or when told (a change of mode).
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>

class HintLabel : public QLabel {
  Q_OBJECT

 public:
  HintLabel();

  // The widget's hint (its tool tip) shows through this label from now on.
  void watch(QWidget& widget);
  // Shows text for widget at the pointer's place on the screen.
  void showFor(QWidget& widget, const QString& text, const QPoint& global);
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool watching(const QObject* object) const;

  QList<QPointer<QWidget>> watched_;
  QPointer<QWidget> for_;
  QTimer timeout_;
};
