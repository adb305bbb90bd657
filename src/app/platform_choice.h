#pragma once
// Which toolkit platform the program starts on, settled before the application object
// exists, and which route it takes through the session's window system. The program's window
// is an X11 window: in a Wayland session it runs on the session's X server (XWayland)
// whenever there is one, unless the command line names a platform.
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/command_line.h"

// Sets DISPLAY from -display and QT_QPA_PLATFORM to xcb where the toolkit would otherwise
// pick Wayland. False, with a one-line reason, when there is no X server to start on.
bool SettlePlatform(const CommandLine& line, std::string& why);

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

// The route this build takes for the one chosen: the overlay is not there yet, and its
// compositors run the window on XWayland as well.
SessionRoute RouteTaken(SessionRoute chosen);
