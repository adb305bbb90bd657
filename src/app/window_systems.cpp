#include "app/window_systems.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/qt/portal_screenshot.h"
#include "platform/qt/qt_only_window_system.h"
#include "platform/wayland/screencopy_capture.h"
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

// XWayland hands out no pixels of other clients' windows: the compositor does, by copying its
// output for us where it offers that (13-21 ms on sway), else through the desktop portal (about
// 100 ms).
std::unique_ptr<WindowSystem> MakeXWayland(const SessionFacts& session) {
  if (Offers(session, "zwlr_screencopy_manager_v1"))
    return std::make_unique<XWaylandWindowSystem>(
        [copy = std::make_shared<ScreencopyCapture>()](TBitmap& dest, QPoint, QSize) { copy->Capture(dest); });
  return std::make_unique<XWaylandWindowSystem>(
      [portal = std::make_shared<PortalScreenshot>()](TBitmap& dest, QPoint origin, QSize screen) {
        portal->Capture(dest, origin, screen);
      });
}

const WindowSystemRow kWindowSystems[] = {
    {"xcb", SessionRoute::X11, X11DisplayReachable, InstallX11LogFilter, MakeX11},
    {"xcb", SessionRoute::XWayland, X11DisplayReachable, InstallX11LogFilter, MakeXWayland},
};

// Qt's platform when none is named.
constexpr const char* kDefaultQtPlatform = "xcb";

// The platform the command line names (perhaps ""), else the environment's; nullopt for Qt's default.
std::optional<std::string> NamedQtPlatform(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
      return argv[i][9] == '=' ? argv[i] + 10 : (i + 1 < argc ? argv[i + 1] : "");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) return std::nullopt;
  return platform;
}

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
