#pragma once
// The window system's services with Qt's own means alone, for a platform that is no window
// system of ours (offscreen, vnc): no shapes, no hot key, no live keys; the screen read through
// Qt, the focus asked of Qt.
#include <QPointer>
#include <QWidget>

#include "platform/qt/window_system.h"

class QtOnlyWindowSystem : public WindowSystem {
 public:
  void AttachWindow(QWidget& window) override { window_ = &window; }
  void DetachWindow() override { window_ = nullptr; }
  bool CompositorRunning() override { return false; }
  std::unique_ptr<KeyShape> MakeKeyShape(bool) override { return nullptr; }
  void SetHidden(bool) override {}
  void Activate() override;
  void GrabHotKey() override {}
  void ReleaseHotKey() override {}
  bool KeyDown(TKey) override { return false; }
  QSize ScreenSize() override { return {}; }
  void Capture(TBitmap& dest, QPoint origin, bool wait) override;
  void KeepClipboardAfterExit() override {}

 private:
  QPointer<QWidget> window_;
};
