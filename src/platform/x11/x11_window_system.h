#pragma once
// The X11 session behind the toolkit layer's window-system interface: Qt's own X connection,
// with a few xcb calls where Qt has no API. Each concern sits in its own file; this one holds
// them together and hands them the X events Qt reads.
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

#include <memory>

#include "platform/qt/window_system.h"
#include "platform/x11/x11_window_state.h"

class X11HotKey;
class X11SeeThroughWatch;

class X11WindowSystem : public WindowSystem, private QAbstractNativeEventFilter {
 public:
  // After the application object exists, on Qt's xcb platform; reads every X event Qt reads
  // from then on.
  X11WindowSystem();
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  void AttachWindow(QWidget& window) override;
  void DetachWindow() override;
  bool CompositorRunning() override;
  std::unique_ptr<KeyShape> MakeKeyShape(bool composited) override;
  void SetHidden(bool hidden) override;
  void Activate() override;
  void GrabHotKey() override;
  void ReleaseHotKey() override;
  bool KeyDown(TKey key) override;
  QSize ScreenSize() override;
  void Capture(TBitmap& dest, QPoint origin, bool wait) override;
  void KeepClipboardAfterExit() override;

 protected:
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t window() const { return window_; }

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  // True for the hot key's press, which Qt must not see.
  bool TakeHotKey(const xcb_generic_event_t* event);
  void ReportRestacking(const xcb_generic_event_t* event);
  // What the attached window must see: staying on top, what undoes its see-through.
  void WatchWindow(const xcb_generic_event_t* event);
  // True for a ConfigureNotify of one of the root's children, which Qt must not see.
  bool RootChildConfigured(const xcb_generic_event_t* event) const;

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_window_t window_ = 0;
  std::unique_ptr<X11HotKey> hot_key_;
  X11UserTime user_time_;  // of the input that asks for the focus
  std::unique_ptr<X11StayOnTop> stay_on_top_;
  std::unique_ptr<X11SeeThroughWatch> see_through_watch_;
};
