#include "app/window_systems.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/qt/qt_only_window_system.h"
#include "platform/x11/x11_display_check.h"
#include "platform/x11/x11_log_filter.h"
#include "platform/x11/x11_window_system.h"

namespace {

std::unique_ptr<WindowSystem> MakeX11() { return std::make_unique<X11WindowSystem>(); }

// The first row is Qt's default.
const WindowSystemRow kWindowSystems[] = {
    {"xcb", X11DisplayReachable, InstallX11LogFilter, MakeX11},
};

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

const WindowSystemRow* ChooseWindowSystem(int argc, char** argv) {
  const std::optional<std::string> named = NamedQtPlatform(argc, argv);
  if (!named) return &kWindowSystems[0];
  for (const WindowSystemRow& row : kWindowSystems)
    if (named->rfind(row.qt_platform, 0) == 0) return &row;
  return nullptr;
}

std::unique_ptr<WindowSystem> MakeWindowSystem(const WindowSystemRow* row) {
  if (row) return row->make();
  return std::make_unique<QtOnlyWindowSystem>();
}
