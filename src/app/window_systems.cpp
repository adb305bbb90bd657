#include "app/window_systems.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/qt/kwin_screenshot.h"
#include "platform/qt/portal_screenshot.h"
#include "platform/qt/qt_only_window_system.h"
#include "platform/qt/screen_reader_fallback.h"
#include "platform/wayland/screencopy_capture.h"
#include "platform/wayland/wayland_window_system.h"
#include "platform/x11/x11_display_check.h"
#include "platform/x11/x11_log_filter.h"
#include "platform/x11/x11_window_system.h"
#include "platform/x11/xwayland_window_system.h"

namespace {

// Whether the session's compositor offers the global `interface`.
bool Offers(const SessionFacts& session, std::string_view interface) {
  return session.globals && std::ranges::find(*session.globals, interface) != session.globals->end();
}

std::unique_ptr<WindowSystem> MakeX11(const SessionFacts&) { return std::make_unique<X11WindowSystem>(); }

// A Wayland client gets no pixels of other clients' windows: the compositor hands them out, by
// copying its output for us where it offers that (13-21 ms on sway), by KWin's own screenshot
// service on KDE Plasma (76-107 ms), else through the desktop portal (about 100 ms).
template <class System>
std::unique_ptr<WindowSystem> MakeWithCompositorsPicture(const SessionFacts& session) {
  if (Offers(session, "zwlr_screencopy_manager_v1"))
    return std::make_unique<System>(
        [copy = std::make_shared<ScreencopyCapture>()](TBitmap& dest, QPoint, QSize) { copy->Capture(dest); });
  const ScreenReader portal = [portal = std::make_shared<PortalScreenshot>()](TBitmap& dest, QPoint origin,
                                                                            QSize screen) {
    portal->Capture(dest, origin, screen);
  };
  // KWin refuses a program that no installed desktop entry names (one run from its build).
  if (KWinScreenshot::Offered())
    return std::make_unique<System>(WithFallback(
        [kwin = std::make_shared<KWinScreenshot>()](TBitmap& dest, QPoint origin, QSize) {
          kwin->Capture(dest, origin);
        },
        portal));
  return std::make_unique<System>(portal);
}

// The compositor answered the listing of its globals already.
bool CompositorReachable(std::string&) { return true; }

const WindowSystemRow kWindowSystems[] = {
    {"xcb", SessionRoute::X11, X11DisplayReachable, InstallX11LogFilter, MakeX11},
    {"xcb", SessionRoute::XWayland, X11DisplayReachable, InstallX11LogFilter,
     MakeWithCompositorsPicture<XWaylandWindowSystem>},
    {"wayland", SessionRoute::NativeOverlay, CompositorReachable, PrepareQtForOverlay,
     MakeWithCompositorsPicture<WaylandWindowSystem>},
};

// Qt's platform when none is named.
constexpr const char* kDefaultQtPlatform = "xcb";

}  // namespace

const WindowSystemRow* ChooseWindowSystem(int argc, char** argv, SessionRoute route) {
  const std::string platform = NamedQtPlatform(argc, argv).value_or(kDefaultQtPlatform);
  for (const WindowSystemRow& row : kWindowSystems)
    if (row.route == route && platform.rfind(row.qt_platform, 0) == 0) return &row;
  return nullptr;
}

std::unique_ptr<WindowSystem> MakeWindowSystem(const WindowSystemRow* row, const SessionFacts& session) {
  if (row) return row->make(session);
  return std::make_unique<QtOnlyWindowSystem>();
}
