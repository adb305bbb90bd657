#pragma once
// Shift+Tab while our surface has the keyboard. A Wayland client gets no key pressed elsewhere:
// from anywhere else the desktop's own binding runs `lumiscribe --next-mode`, or a global
// shortcut service (the desktop portal's GlobalShortcuts, where offered) reports it through the
// same Grab and Ungrab as this. Qt would take the key for moving the focus between the toolbar's
// controls; here it is the hot key's alone.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class WaylandHotKey : public QObject {
 public:
  // pressed: called for each press on any widget of `window`, from inside Qt's event delivery.
  WaylandHotKey(QWidget& window, std::function<void()> pressed);
  ~WaylandHotKey() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::function<void()> pressed_;
};
