// The socket the Wayland clipboard keeper is given: the whole path, since the keeper starts with
// an empty environment and cannot look the name up itself.
#include <gtest/gtest.h>

#include <string>

#include "platform/wayland/wayland_clipboard_keeper.h"

namespace {

struct SocketCase {
  const char* wayland_display;
  const char* runtime_dir;
  const char* path;
};

TEST(WaylandSocketPath, NamesTheSocketLibwaylandWouldConnectTo) {
  const SocketCase cases[] = {
      {"wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
      {"/tmp/session/wayland-2", "/run/user/1000", "/tmp/session/wayland-2"},  // absolute: as it stands
      {"/tmp/session/wayland-2", nullptr, "/tmp/session/wayland-2"},
      {nullptr, "/run/user/1000", "/run/user/1000/wayland-0"},  // unset: the default name
      {"", "/run/user/1000", "/run/user/1000/wayland-0"},
      {"wayland-1", nullptr, ""},  // a name with no folder to find it in
      {"wayland-1", "", ""},
  };
  for (const SocketCase& c : cases)
    EXPECT_EQ(WaylandSocketPath(c.wayland_display, c.runtime_dir), c.path)
        << "WAYLAND_DISPLAY=" << (c.wayland_display ? c.wayland_display : "(unset)")
        << " XDG_RUNTIME_DIR=" << (c.runtime_dir ? c.runtime_dir : "(unset)");
}

}  // namespace
