#pragma once
// The window systems the program runs on, one row each, and the one chosen for this start.
#include <memory>
#include <string>

#include "app/platform_choice.h"

class WindowSystem;

struct WindowSystemRow {
  const char* qt_platform;  // the start of the name of Qt's platform for it ("xcb")
  SessionRoute route;       // the route through the session it serves
  // Before the toolkit connects: whether the system can be reached, and if not, why.
  bool (*reachable)(std::string& why);
  void (*prepare)();                         // before the application object exists
  std::unique_ptr<WindowSystem> (*make)(const SessionFacts& session);  // once it exists
};

// The row for the platform Qt will start on (the command line's -platform, else
// QT_QPA_PLATFORM, else Qt's default here: X11) and the session's route. nullptr for a platform
// of no window system of ours (offscreen, vnc...).
const WindowSystemRow* ChooseWindowSystem(int argc, char** argv, SessionRoute route);

// The chosen row's window system for the session; Qt's own means alone for none.
std::unique_ptr<WindowSystem> MakeWindowSystem(const WindowSystemRow* row, const SessionFacts& session);
