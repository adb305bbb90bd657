#pragma once
// Which toolkit platform the program starts on, settled before the application object
// exists. The program serves X11 only for now: in a Wayland session it runs on the session's
// X server (XWayland) whenever there is one, unless the command line names a platform.
#include <string>

#include "platform/qt/command_line.h"

// Sets DISPLAY from -display and QT_QPA_PLATFORM to xcb where the toolkit would otherwise
// pick Wayland. False, with a one-line reason, when there is no X server to start on.
bool SettlePlatform(const CommandLine& line, std::string& why);
