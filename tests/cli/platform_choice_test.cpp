#include "platform/qt/platform_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// The variables the choice reads, set (nullptr: unset) for one case and put back after it.
class Environment {
 public:
  Environment(const char* qpa, const char* display, const char* wayland, const char* session) {
    Set("QT_QPA_PLATFORM", qpa);
    Set("DISPLAY", display);
    Set("WAYLAND_DISPLAY", wayland);
    Set("XDG_SESSION_TYPE", session);
  }
  ~Environment() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) unsetenv(name);
  }
  static std::string Get(const char* name) {
    const char* value = getenv(name);
    return value ? value : "(unset)";
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
};

struct ChoiceCase {
  const char* name;
  const char* platform_arg;  // -platform
  const char* display_arg;   // -display
  const char* qpa;
  const char* display;
  const char* wayland;
  const char* session;
  bool starts;
  std::string qpa_after, display_after, why_contains;
};

TEST(PlatformChoice, AWaylandSessionRunsOnItsXServerOrStopsWithOneLine) {
  const ChoiceCase cases[] = {
      {"Wayland session beside an X server", nullptr, nullptr, nullptr, ":5", "wayland-0", "wayland", true, "xcb",
       ":5", ""},
      {"Wayland asked for by the environment", nullptr, nullptr, "wayland", ":5", "wayland-0", "wayland", true,
       "xcb", ":5", ""},
      {"a list that starts with Wayland", nullptr, nullptr, "wayland;xcb", ":5", nullptr, nullptr, true, "xcb", ":5",
       ""},
      {"xcb with its own arguments kept", nullptr, nullptr, "xcb:foo", ":5", nullptr, nullptr, true, "xcb:foo", ":5",
       ""},
      {"a plain X session", nullptr, nullptr, nullptr, ":5", nullptr, "x11", true, "xcb", ":5", ""},
      {"another platform the user chose", nullptr, nullptr, "offscreen", nullptr, nullptr, nullptr, true,
       "offscreen", "(unset)", ""},
      {"-platform is the user's word", "wayland", nullptr, nullptr, ":5", "wayland-0", "wayland", true, "(unset)",
       ":5", ""},
      {"-display stands for DISPLAY", nullptr, ":7", nullptr, nullptr, "wayland-0", "wayland", true, "xcb", ":7", ""},
      {"Wayland without an X server", nullptr, nullptr, nullptr, nullptr, "wayland-0", "wayland", false, "(unset)",
       "(unset)", "Wayland session has no X server"},
      {"Wayland named by the environment, no X server", nullptr, nullptr, "wayland", "", "wayland-0", nullptr, false,
       "wayland", "", "Wayland session has no X server"},
      {"only the session type says Wayland", nullptr, nullptr, nullptr, nullptr, nullptr, "wayland", false,
       "(unset)", "(unset)", "Wayland session has no X server"},
      {"no display at all", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, "(unset)", "(unset)",
       "no X display is set"},
  };
  for (const ChoiceCase& c : cases) {
    Environment env(c.qpa, c.display, c.wayland, c.session);
    CommandLine line;
    if (c.platform_arg) line.platform = c.platform_arg;
    if (c.display_arg) line.display = c.display_arg;
    std::string why;
    EXPECT_EQ(SettlePlatform(line, why), c.starts) << c.name;
    EXPECT_EQ(Environment::Get("QT_QPA_PLATFORM"), c.qpa_after) << c.name;
    EXPECT_EQ(Environment::Get("DISPLAY"), c.display_after) << c.name;
    if (c.starts) {
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_NE(why.find(c.why_contains), std::string::npos) << c.name << ": " << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << c.name << ": one line";
    }
  }
}

}  // namespace
