#include "platform/x11/xwayland_window_system.h"

#include <chrono>
#include <thread>

#include "platform/x11/x11_clipboard_keeper.h"
#include "platform/x11/x11_transparent_clear.h"

namespace {

// How long XWayland and the compositor may take to show our window's hiding once the X server
// has taken it: XWayland commits at the next frame, the compositor shows it at the one after.
constexpr std::chrono::milliseconds kXWaylandShowsHiding{40};

}  // namespace

void XWaylandWindowSystem::AttachWindow(QWidget& window) {
  X11WindowSystem::AttachWindow(window);
  widget_ = &window;
}

void XWaylandWindowSystem::DetachWindow() {
  widget_ = nullptr;
  X11WindowSystem::DetachWindow();
}

void XWaylandWindowSystem::SetHidden(bool hidden) {
  // The window's pixels go transparent first, while the shape that hides it from an X capture
  // does not yet clip the clearing.
  if (hidden && widget_ && widget_->isVisible() && widget_->testAttribute(Qt::WA_TranslucentBackground))
    X11ClearToTransparent(connection(), window());
  X11WindowSystem::SetHidden(hidden);
}

void XWaylandWindowSystem::Capture(TBitmap& dest, QPoint origin, bool wait) {
  if (wait) std::this_thread::sleep_for(kXWaylandShowsHiding);
  read_(dest, origin, ScreenSize());
}

void XWaylandWindowSystem::KeepClipboardAfterExit() { X11KeepClipboardAfterExit(ClipboardManager::Ignored); }
