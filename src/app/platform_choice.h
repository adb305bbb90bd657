#pragma once
// Which toolkit platform the program starts on, settled before the application object
// exists, and which route it takes through the session's window system. Where the compositor
// has a layer shell the window is an overlay surface on Qt's Wayland platform; otherwise it is
// an X11 window, in a Wayland session on the session's X server (XWayland) whenever there is one,
// unless the command line names a platform.
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/command_line.h"

// How the program meets the session, chosen once at start.
enum class SessionRoute {
  X11,            // an X11 session: the X server's own capture, hot key and clipboard
  XWayland,       // a Wayland session: the window on XWayland, the capture through the desktop portal
  NativeOverlay,  // a Wayland compositor with a layer shell: an overlay surface of our own
};

// What the route is chosen from: the session's variables and the compositor's globals.
struct SessionFacts {
  std::string wayland_display;  // WAYLAND_DISPLAY, "" when unset
  std::string session_type;     // XDG_SESSION_TYPE, "" when unset
  // The interface names of the compositor's globals; nullopt when no compositor answered.
  std::optional<std::vector<std::string>> globals;
};

// The session's variables of this process; globals left unknown.
SessionFacts ReadSessionVariables();

// Whether the variables name a Wayland session, so that its compositor is worth asking.
bool NamesWaylandSession(const SessionFacts& facts);

// The route for the facts. A session that names Wayland but whose compositor does not answer
// is served as an X11 session: there is nothing else to ask.
SessionRoute ChooseSessionRoute(const SessionFacts& facts);

// The platform the command line names (perhaps ""), else the environment's (QT_QPA_PLATFORM);
// nullopt for Qt's default.
std::optional<std::string> NamedQtPlatform(int argc, char** argv);

// The route taken for the one chosen: the overlay needs Qt's Wayland platform, installed
// (wayland_plugin) and not set aside by a platform the user named; its compositors run the
// window on XWayland otherwise.
SessionRoute RouteTaken(SessionRoute chosen, bool wayland_plugin, const std::optional<std::string>& named_platform);

// Sets DISPLAY from -display. For the overlay: QT_QPA_PLATFORM to wayland unless the command line
// names a platform. Otherwise QT_QPA_PLATFORM to xcb where the toolkit would pick Wayland; false,
// with a one-line reason, when there is no X server to start on.
bool SettlePlatform(const CommandLine& line, SessionRoute route, std::string& why);
