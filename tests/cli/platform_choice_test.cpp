/*
 * Checks how start-up settles on a session route and a Qt platform, with tables of cases run in
 * loops. On the route side, ReadSessionVariables gathers the facts, NamesWaylandSession tells
 * whether a compositor is to be asked, ChooseSessionRoute picks a route and RouteTaken may turn
 * the overlay down, given the platform name that NamedQtPlatform finds. SettlePlatform is then
 * tested with a route handed to it, by its result, its message and the variables it leaves behind.
 * The environment belongs to the whole process, so a test that reads it keeps an Environment
 * object alive meanwhile.
 */
#include "app/platform_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The variables the choice reads, set (nullptr: unset) for one case and put back after it.
class Environment {
 public:
  // All four variables are set or unset for a case, so nothing from the shell that runs the tests
  // leaks in. An empty string is stored as such and is not the same as unset.
  Environment(const char* qpa, const char* display, const char* wayland, const char* session) {
    Set("QT_QPA_PLATFORM", qpa);
    Set("DISPLAY", display);
    Set("WAYLAND_DISPLAY", wayland);
    Set("XDG_SESSION_TYPE", session);
  }
  // Unsets all four whatever they held before, which also removes what SettlePlatform wrote during
  // the case. Two objects must not overlap: the end of one would clear the other's values.
  ~Environment() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) unsetenv(name);
  }
  static std::string Get(const char* name) {
    // getenv gives a null pointer for a missing variable, from which no std::string may be built.
    // The marker lets a table tell unset from empty.
    const char* value = getenv(name);
    return value ? value : "(unset)";
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) {
      // The 1 makes setenv replace a value that is already there.
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
};

// The fields down to session are the input, where nullptr means not given; the rest is what must
// come out, except route, which is handed in too.
struct ChoiceCase {
  const char* name;
  const char* platform_arg;  // -platform
  const char* display_arg;   // -display
  const char* qpa;
  const char* display;
  const char* wayland;
  const char* session;
  bool starts;
  // why_contains counts only where starts is false; a successful start must leave the message
  // empty.
  std::string qpa_after, display_after, why_contains;
  // Cases that name no route run as XWayland, the plain X session among them.
  SessionRoute route = SessionRoute::XWayland;  // the route taken
};

// On the XWayland route an unset QT_QPA_PLATFORM, or one starting with wayland, becomes xcb, while
// xcb:foo and offscreen stay. The overlay route fills in wayland only where nothing is named, so
// wayland-egl stays, and it needs no DISPLAY. A -platform argument leaves the variable alone, and
// a refused start changes neither variable.
TEST(PlatformChoice, AWaylandSessionRunsOnItsXServerOrItsOverlayOrStopsWithOneLine) {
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
      {"the overlay needs no X server", nullptr, nullptr, nullptr, nullptr, "wayland-1", "wayland", true, "wayland",
       "(unset)", "", SessionRoute::NativeOverlay},
      {"the overlay beside an X server is still Wayland's", nullptr, nullptr, nullptr, ":5", "wayland-1", "wayland",
       true, "wayland", ":5", "", SessionRoute::NativeOverlay},
      {"the overlay keeps Wayland's own variant", nullptr, nullptr, "wayland-egl", nullptr, "wayland-1", "wayland",
       true, "wayland-egl", "(unset)", "", SessionRoute::NativeOverlay},
      {"the overlay under -platform wayland", "wayland", nullptr, nullptr, nullptr, "wayland-1", "wayland", true,
       "(unset)", "(unset)", "", SessionRoute::NativeOverlay},
  };
  for (const ChoiceCase& c : cases) {
    // Made inside the loop, so each case starts from its own variables and not from those the case
    // before it wrote.
    Environment env(c.qpa, c.display, c.wayland, c.session);
    CommandLine line;
    if (c.platform_arg) line.platform = c.platform_arg;
    if (c.display_arg) line.display = c.display_arg;
    std::string why;
    // This call must come before the two Get checks, which read what it wrote to the environment.
    EXPECT_EQ(SettlePlatform(line, c.route, why), c.starts) << c.name;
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

using Globals = std::optional<std::vector<std::string>>;

struct RouteCase {
  const char* name;
  const char* wayland_display;
  const char* session_type;
  // No value means the compositor did not answer; an empty list means it answered and offers
  // nothing. The first leads to X11, the second to XWayland.
  Globals globals;
  SessionRoute chosen, taken;
};

// Qt's Wayland platform installed, no platform named.
SessionRoute TakenWithWayland(SessionRoute chosen) { return RouteTaken(chosen, true, std::nullopt); }

// A layer shell among the globals gives the overlay, even when the session type says x11. The name
// must match whole: zwlr_layer_shell_v1_extra does not count.
TEST(SessionRouteChoice, TheSessionAndItsCompositorsGlobalsDecideTheRoute) {
  const std::vector<std::string> sway = {"wl_compositor", "wl_shm", "zwlr_layer_shell_v1", "xdg_wm_base"};
  const std::vector<std::string> mutter = {"wl_compositor", "wl_shm", "xdg_wm_base", "gtk_shell1"};
  const RouteCase cases[] = {
      {"an X11 session", "", "x11", std::nullopt, SessionRoute::X11, SessionRoute::X11},
      {"no session type at all", "", "", std::nullopt, SessionRoute::X11, SessionRoute::X11},
      {"a compositor with a layer shell", "wayland-1", "wayland", sway, SessionRoute::NativeOverlay,
       SessionRoute::NativeOverlay},
      {"a compositor without one", "wayland-0", "wayland", mutter, SessionRoute::XWayland, SessionRoute::XWayland},
      {"a compositor that offers nothing", "wayland-0", "wayland", std::vector<std::string>{}, SessionRoute::XWayland,
       SessionRoute::XWayland},
      {"only WAYLAND_DISPLAY says Wayland", "wayland-0", "", mutter, SessionRoute::XWayland, SessionRoute::XWayland},
      {"a compositor nested in an X11 session", "wayland-1", "x11", sway, SessionRoute::NativeOverlay,
       SessionRoute::NativeOverlay},
      {"only the session type says Wayland", "", "wayland", mutter, SessionRoute::XWayland, SessionRoute::XWayland},
      {"a Wayland session whose compositor does not answer", "wayland-x", "wayland", std::nullopt, SessionRoute::X11,
       SessionRoute::X11},
      {"globals of a session that is not Wayland are not looked at", "", "x11", sway, SessionRoute::X11,
       SessionRoute::X11},
      {"a name that only contains the layer shell's", "wayland-0", "wayland",
       std::vector<std::string>{"zwlr_layer_shell_v1_extra"}, SessionRoute::XWayland, SessionRoute::XWayland},
  };
  for (const RouteCase& c : cases) {
    const SessionFacts facts{c.wayland_display, c.session_type, c.globals};
    EXPECT_EQ(ChooseSessionRoute(facts), c.chosen) << c.name;
    // With the plugin present and no platform named, RouteTaken has no ground to change a route,
    // so both columns agree in this table.
    EXPECT_EQ(TakenWithWayland(ChooseSessionRoute(facts)), c.taken) << c.name;
  }
}

// RouteTaken turns down only the overlay, and then to XWayland: when the plugin is missing, or
// when the name is neither empty nor a Wayland one. XWayland and X11 pass through, so a named
// wayland does not raise XWayland to the overlay.
TEST(SessionRouteChoice, TheOverlayNeedsQtsWaylandPlatformAndNoOtherNamed) {
  using enum SessionRoute;
  const struct {
    const char* name;
    SessionRoute chosen;
    bool wayland_plugin;
    std::optional<std::string> named;
    SessionRoute taken;
  } cases[] = {
      {"the overlay where Qt can run it", NativeOverlay, true, std::nullopt, NativeOverlay},
      {"Qt's Wayland platform not installed", NativeOverlay, false, std::nullopt, XWayland},
      {"Wayland named", NativeOverlay, true, "wayland", NativeOverlay},
      {"a variant of Wayland named", NativeOverlay, true, "wayland-egl", NativeOverlay},
      {"an empty name is no name", NativeOverlay, true, "", NativeOverlay},
      {"X11 named: the window on XWayland", NativeOverlay, true, "xcb", XWayland},
      {"another platform named", NativeOverlay, true, "offscreen", XWayland},
      {"a named Wayland platform that is not installed", NativeOverlay, false, "wayland", XWayland},
      {"the other routes stay as chosen", XWayland, true, "wayland", XWayland},
      {"an X11 session stays X11", X11, true, std::nullopt, X11},
  };
  for (const auto& c : cases) EXPECT_EQ(RouteTaken(c.chosen, c.wayland_plugin, c.named), c.taken) << c.name;
}

// An empty variable counts as no name, but a -platform without its value still wins over the
// environment and gives an empty name, which RouteTaken treats as none.
TEST(SessionRouteChoice, ThePlatformNamedIsTheCommandLinesBeforeTheEnvironments) {
  const struct {
    std::vector<const char*> args;
    const char* qpa;
    std::optional<std::string> named;
  } cases[] = {
      {{"lumiscribe"}, nullptr, std::nullopt},
      {{"lumiscribe"}, "", std::nullopt},
      {{"lumiscribe"}, "xcb", "xcb"},
      {{"lumiscribe", "-platform", "wayland"}, "xcb", "wayland"},
      {{"lumiscribe", "-platform=offscreen"}, "wayland", "offscreen"},
      {{"lumiscribe", "-platform"}, "xcb", ""},
  };
  for (const auto& c : cases) {
    Environment env(c.qpa, nullptr, nullptr, nullptr);
    // NamedQtPlatform gets a mutable argv as main does, but these pointers lead to string
    // literals, which must not be written to. No null pointer ends the array, so the count is the
    // only bound.
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(NamedQtPlatform(static_cast<int>(argv.size()), argv.data()), c.named) << (c.qpa ? c.qpa : "(unset)");
  }
}

// Either variable is enough: WAYLAND_DISPLAY with any value, even a path in an x11 session, or a
// session type of wayland. A tty session is not asked.
TEST(SessionRouteChoice, OnlyAWaylandSessionsCompositorIsAsked) {
  const struct {
    const char* wayland_display;
    const char* session_type;
    bool asked;
  } cases[] = {{"", "", false},       {"", "x11", false},          {"", "tty", false},
               {"wayland-0", "", true}, {"", "wayland", true}, {"/run/user/0/wayland-1", "x11", true}};
  for (const auto& c : cases) {
    // An empty table entry becomes an unset variable, and ReadSessionVariables must report that as
    // an empty string.
    Environment env(nullptr, nullptr, c.wayland_display[0] ? c.wayland_display : nullptr,
                    c.session_type[0] ? c.session_type : nullptr);
    const SessionFacts facts = ReadSessionVariables();
    EXPECT_EQ(facts.wayland_display, c.wayland_display);
    EXPECT_EQ(facts.session_type, c.session_type);
    // Reading the variables asks no compositor, so the globals must still be without a value here.
    EXPECT_FALSE(facts.globals.has_value());
    EXPECT_EQ(NamesWaylandSession(facts), c.asked) << c.wayland_display << " / " << c.session_type;
  }
}

}  // namespace
