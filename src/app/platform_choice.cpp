/*
 * Turns the environment, the command line and the compositor's globals into a session route, then
 * writes the variables Qt reads when the application object is built. The caller adds the globals
 * to the facts between reading them and choosing, and the chosen route is narrowed by RouteTaken
 * before SettlePlatform acts on it. The environment is shared state: a QT_QPA_PLATFORM written by
 * SettlePlatform is what a later NamedQtPlatform call returns when the command line names none.
 */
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

bool SettlePlatform(const CommandLine& line, SessionRoute route, std::string& why) {
  // Comes first because the DISPLAY test further down must see the command line's value; the 1
  // replaces one already set.
  if (!line.display.empty()) setenv("DISPLAY", line.display.c_str(), 1);
  if (!line.platform.empty() || OtherPlatformChosen()) return true;
  if (route == SessionRoute::NativeOverlay) {
    // (The route is taken only where no other platform is named.)
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A more specific value such as "wayland-egl" passes the prefix test and is kept.
    if (!platform || !StartsWith(platform, "wayland")) setenv("QT_QPA_PLATFORM", "wayland", 1);
    return true;
  }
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
  // Only a missing list means X11; a list that is present but empty goes on to XWayland.
  if (!NamesWaylandSession(facts) || !facts.globals) return SessionRoute::X11;
  for (const std::string& name : *facts.globals)
    if (name == "zwlr_layer_shell_v1") return SessionRoute::NativeOverlay;
  return SessionRoute::XWayland;
}

std::optional<std::string> NamedQtPlatform(int argc, char** argv) {
  // Index 9 is '=' in "-platform=xcb", giving "xcb" from index 10, and the terminating null in a
  // bare "-platform", which takes the next argument or "" at the end. The first match wins.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
      return argv[i][9] == '=' ? argv[i] + 10 : (i + 1 < argc ? argv[i + 1] : "");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) return std::nullopt;
  return platform;
}

SessionRoute RouteTaken(SessionRoute chosen, bool wayland_plugin, const std::optional<std::string>& named_platform) {
  if (chosen != SessionRoute::NativeOverlay) return chosen;
  // An empty name counts as no choice, so it does not rule out the overlay.
  const bool other_named =
      named_platform && !named_platform->empty() && !StartsWith(named_platform->c_str(), "wayland");
  return wayland_plugin && !other_named ? SessionRoute::NativeOverlay : SessionRoute::XWayland;
}
