// The compositor's globals as the route choice sees them, from a compositor of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wayland-server.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/platform_choice.h"
#include "platform/wayland/wayland_globals.h"
#include "support/process.h"

namespace {

// Interfaces by name alone: the lister binds none of them.
const wl_interface kCompositor{"wl_compositor", 4, 0, nullptr, 0, nullptr};
const wl_interface kShm{"wl_shm", 1, 0, nullptr, 0, nullptr};
const wl_interface kLayerShell{"zwlr_layer_shell_v1", 4, 0, nullptr, 0, nullptr};

void Bind(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource_create(client, &kCompositor, static_cast<int>(version), id);
}

// A Wayland server on a socket in a private runtime folder, offering the given globals,
// served from a thread of its own until it goes.
class FakeCompositor {
 public:
  FakeCompositor(const std::string& runtime_dir, const std::vector<const wl_interface*>& globals)
      : display_(wl_display_create()) {
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    socket_ok_ = display_ && wl_display_add_socket(display_, "wayland-test") == 0;
    for (const wl_interface* interface : globals) wl_global_create(display_, interface, 1, nullptr, Bind);
    serving_ = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(display_);
      while (!stop_) {
        wl_event_loop_dispatch(loop, 20);
        wl_display_flush_clients(display_);
      }
    });
  }
  ~FakeCompositor() {
    stop_ = true;
    serving_.join();
    wl_display_destroy(display_);
  }
  bool Listening() const { return socket_ok_; }

 private:
  wl_display* display_;
  bool socket_ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

class WaylandGlobals : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
  }
  TempDir runtime;
};

TEST_F(WaylandGlobals, EveryGlobalOfTheCompositorIsListed) {
  FakeCompositor compositor(runtime.Path(), {&kCompositor, &kShm, &kLayerShell});
  ASSERT_TRUE(compositor.Listening());
  setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  const auto globals = ListWaylandGlobals();
  ASSERT_TRUE(globals.has_value());
  std::vector<std::string> sorted = *globals;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"wl_compositor", "wl_shm", "zwlr_layer_shell_v1"}));
}

TEST_F(WaylandGlobals, NoCompositorAtTheSocketIsNoList) {
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  EXPECT_FALSE(ListWaylandGlobals().has_value());
}

// The choice the program makes at start, from this process's environment and the real lister.
TEST_F(WaylandGlobals, TheProgramsRouteFollowsTheLayerShellGlobal) {
  const struct {
    const char* name;
    std::vector<const wl_interface*> globals;
    SessionRoute chosen;
  } cases[] = {
      {"with a layer shell", {&kCompositor, &kShm, &kLayerShell}, SessionRoute::NativeOverlay},
      {"without one", {&kCompositor, &kShm}, SessionRoute::XWayland},
  };
  for (const auto& c : cases) {
    FakeCompositor compositor(runtime.Path(), c.globals);
    ASSERT_TRUE(compositor.Listening()) << c.name;
    setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    SessionFacts facts = ReadSessionVariables();
    ASSERT_TRUE(NamesWaylandSession(facts));
    facts.globals = ListWaylandGlobals();
    EXPECT_EQ(ChooseSessionRoute(facts), c.chosen) << c.name;
  }
}

}  // namespace
