#pragma once
// The X11 session on XWayland, in a Wayland session: XWayland hands out no pixels of other
// clients' windows, so the screen's picture comes from the compositor's side, and XWayland shows
// our window's own pixels whatever its shape and opacity say, so hiding clears them first.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/x11/x11_window_system.h"

class XWaylandWindowSystem : public X11WindowSystem {
 public:
  // Fills dest with the part of the desktop's picture at origin (the primary screen's corner, in
  // device pixels), dest's size, the whole desktop being `screen` in the same pixels; throws
  // std::runtime_error saying why it cannot.
  using ScreenReader = std::function<void(TBitmap& dest, QPoint origin, QSize screen)>;
  explicit XWaylandWindowSystem(ScreenReader read) : read_(std::move(read)) {}

  void AttachWindow(QWidget& window) override;
  void DetachWindow() override;
  void SetHidden(bool hidden) override;
  void Capture(TBitmap& dest, QPoint origin, bool wait) override;
  // Our X11 keeper serves the picture after the end, and XWayland hands it on to the session's
  // own clients for as long as the keeper holds the X clipboard.
  void KeepClipboardAfterExit() override;

 private:
  ScreenReader read_;
  QPointer<QWidget> widget_;
};
