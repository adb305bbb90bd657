/*
 * Connects to the compositor just long enough to collect the interface names it announces. The
 * registry listener appends each name to the caller's vector while the roundtrip dispatches the
 * events.
 */
#include "platform/wayland/wayland_globals.h"

#include <wayland-client.h>

#include <memory>

namespace {

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(interface);
}

// Does nothing, but has to be there: libwayland aborts when an event arrives for a null handler.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kListener{OnGlobal, OnGlobalRemove};

}  // namespace

std::optional<std::vector<std::string>> ListWaylandGlobals() {
  // nullptr: WAYLAND_DISPLAY, or wayland-0 when it is unset.
  const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) return std::nullopt;
  std::vector<std::string> names;
  // Declared after display and so destroyed before it: a proxy must not outlive its connection.
  const std::unique_ptr<wl_registry, RegistryDestroyer> registry(wl_display_get_registry(display.get()));
  if (!registry) return std::nullopt;
  wl_registry_add_listener(registry.get(), &kListener, &names);
  // The registry sends every global before the answer to this roundtrip.
  if (wl_display_roundtrip(display.get()) < 0) return std::nullopt;
  return names;
}
