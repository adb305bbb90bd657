#include "app/platform_choice.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A platform the user chose that is neither X11 nor Wayland (offscreen, vnc...): left alone.
bool OtherPlatformChosen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && *platform && !StartsWith(platform, "xcb") && !StartsWith(platform, "wayland");
}

}  // namespace

bool SettlePlatform(const CommandLine& line, std::string& why) {
  if (!line.display.empty()) setenv("DISPLAY", line.display.c_str(), 1);
  if (!line.platform.empty() || OtherPlatformChosen()) return true;
  if (Set("DISPLAY")) {
    // The toolkit prefers Wayland wherever WAYLAND_DISPLAY or a Wayland session type is set.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !StartsWith(platform, "xcb")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  const char* session = std::getenv("XDG_SESSION_TYPE");
  if (Set("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0))
    why = "this Wayland session has no X server (DISPLAY is empty); Lumiscribe needs X11 (XWayland) for now";
  else
    why = "no X display is set (DISPLAY is empty)";
  return false;
}

SessionFacts ReadSessionVariables() {
  SessionFacts facts;
  if (const char* display = std::getenv("WAYLAND_DISPLAY")) facts.wayland_display = display;
  if (const char* type = std::getenv("XDG_SESSION_TYPE")) facts.session_type = type;
  return facts;
}

bool NamesWaylandSession(const SessionFacts& facts) {
  return !facts.wayland_display.empty() || facts.session_type == "wayland";
}

SessionRoute ChooseSessionRoute(const SessionFacts& facts) {
  if (!NamesWaylandSession(facts) || !facts.globals) return SessionRoute::X11;
  for (const std::string& name : *facts.globals)
    if (name == "zwlr_layer_shell_v1") return SessionRoute::NativeOverlay;
  return SessionRoute::XWayland;
}

SessionRoute RouteTaken(SessionRoute chosen) {
  return chosen == SessionRoute::NativeOverlay ? SessionRoute::XWayland : chosen;
}
