// The window system a start picks: by Qt's platform, named or not, and the session's route.
#include "app/window_systems.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<const char*> args;  // after the program's name
  const char* env;                // QT_QPA_PLATFORM, nullptr: unset
  SessionRoute route;
  bool found;                     // a row of ours, of the route asked for
};

TEST(WindowSystemChoice, PlatformAndRoutePickTheRowOrNone) {
  const Case cases[] = {
      {"Qt's default on X11", {}, nullptr, SessionRoute::X11, true},
      {"Qt's default on XWayland", {}, nullptr, SessionRoute::XWayland, true},
      {"an empty variable is the default", {}, "", SessionRoute::X11, true},
      {"xcb named in the environment", {}, "xcb", SessionRoute::XWayland, true},
      {"offscreen in the environment", {}, "offscreen", SessionRoute::X11, false},
      {"the command line before the environment", {"-platform", "xcb"}, "offscreen", SessionRoute::X11, true},
      {"-platform= before the environment", {"-platform=offscreen"}, "xcb", SessionRoute::X11, false},
      {"-platform naming nothing", {"-platform"}, nullptr, SessionRoute::X11, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("lumiscribe")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    if (c.env) {
      setenv("QT_QPA_PLATFORM", c.env, 1);
    } else {
      unsetenv("QT_QPA_PLATFORM");
    }
    const WindowSystemRow* row = ChooseWindowSystem(static_cast<int>(argv.size()) - 1, argv.data(), c.route);
    EXPECT_EQ(row != nullptr, c.found) << c.name;
    if (row) {
      EXPECT_EQ(row->route, c.route) << c.name;
    }
  }
  unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
