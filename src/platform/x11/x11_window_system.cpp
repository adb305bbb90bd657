#include "platform/x11/x11_window_system.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_clipboard_keeper.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_hotkey.h"
#include "platform/x11/x11_key_shape.h"
#include "platform/x11/x11_live_keys.h"
#include "platform/x11/x11_see_through_watch.h"

X11WindowSystem::X11WindowSystem()
    : connection_(X11Connection()), root_(X11RootWindow()), hot_key_(std::make_unique<X11HotKey>()) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowSystem::~X11WindowSystem() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void X11WindowSystem::AttachWindow(QWidget& window) {
  window_ = static_cast<xcb_window_t>(window.winId());
  stay_on_top_ = std::make_unique<X11StayOnTop>(window_);
  see_through_watch_ = std::make_unique<X11SeeThroughWatch>(window_);
}

void X11WindowSystem::DetachWindow() {
  window_ = 0;
  stay_on_top_.reset();
  see_through_watch_.reset();
}

bool X11WindowSystem::CompositorRunning() { return X11CompositorRunning(); }

std::unique_ptr<KeyShape> X11WindowSystem::MakeKeyShape(bool composited) {
  return std::make_unique<X11KeyShape>(window_, composited);
}

void X11WindowSystem::SetHidden(bool hidden) { X11SetHidden(window_, hidden); }

void X11WindowSystem::Activate() { X11Activate(connection_, root_, window_, user_time_.Last()); }

void X11WindowSystem::GrabHotKey() { hot_key_->Grab(); }

void X11WindowSystem::ReleaseHotKey() { hot_key_->Ungrab(); }

bool X11WindowSystem::KeyDown(TKey key) { return X11KeyDown(key); }

QSize X11WindowSystem::ScreenSize() {
  const X11Size root = X11RootSize();
  return {root.width, root.height};
}

void X11WindowSystem::Capture(TBitmap& dest, QPoint origin, bool wait) {
  if (origin.isNull()) {
    X11CaptureRoot(dest, wait);
    return;
  }
  // The primary screen lies elsewhere on the root window (another monitor at its left or
  // above): read down to its far corner, then keep its part, where the window lies.
  TBitmap whole(origin.x() + dest.Width(), origin.y() + dest.Height());
  X11CaptureRoot(whole, wait);
  for (int y = 0; y < dest.Height(); ++y)
    std::copy_n(whole.ScanLine(origin.y() + y) + origin.x(), dest.Width(), dest.ScanLine(y));
}

void X11WindowSystem::KeepClipboardAfterExit() { X11KeepClipboardAfterExit(ClipboardManager::Trusted); }

bool X11WindowSystem::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  user_time_.Note(event);
  const bool hot_key = TakeHotKey(event);
  ReportRestacking(event);
  if (window_) WatchWindow(event);
  return RootChildConfigured(event) || hot_key;
}

bool X11WindowSystem::TakeHotKey(const xcb_generic_event_t* event) {
  // A keymap change moves the grab to wherever Tab now is; Qt still needs the event.
  if (hot_key_->FollowKeyboard(event)) return false;
  if (!hot_key_->Grabbed() || !hot_key_->Matches(event)) return false;
  if (reports.hotKeyPressed) reports.hotKeyPressed();
  return true;
}

// Without a window manager our window raises itself above every window mapped later or raised
// above it, and a manager that goes away hands the windows back to the root in an order of its
// own: each time, an open dialog must come back above the window. Of the restackings only our
// window's own count: the dialog's raise must not answer itself.
void X11WindowSystem::ReportRestacking(const xcb_generic_event_t* event) {
  const int type = event->response_type & 0x7f;
  bool restacked = type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY;
  if (type == XCB_CONFIGURE_NOTIFY && window_)
    restacked = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == window_;
  if (restacked && reports.restacked) reports.restacked();
}

void X11WindowSystem::WatchWindow(const xcb_generic_event_t* event) {
  stay_on_top_->Handle(event);
  const auto report = [](const std::function<void()>& told) {
    if (told) told();
  };
  switch (see_through_watch_->Classify(event)) {
    case X11SeeThroughWatch::Change::kParent:
      return report(reports.parentChanged);
    case X11SeeThroughWatch::Change::kShapeRemoved:
      return report(reports.frameShapeRemoved);
    case X11SeeThroughWatch::Change::kCompositor:
      return report(reports.compositorChanged);
    case X11SeeThroughWatch::Change::kNone:
      return;
  }
}

// Qt takes every ConfigureNotify reported on the root for a change of the screens and asks the
// server for all of them again, on a server that may die meanwhile (Qt then crashes on the
// missing answers). Our window selects SubstructureNotify on the root to stay on top, which
// reports there every move and restacking of every window: only the root's own is a change.
bool X11WindowSystem::RootChildConfigured(const xcb_generic_event_t* event) const {
  if (!root_ || (event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
  const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
  return configure->event == root_ && configure->window != root_;
}
