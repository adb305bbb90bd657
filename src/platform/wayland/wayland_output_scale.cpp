/*
 * Asks over a short-lived connection of its own for the integer scale of an output. OnGlobal binds
 * the output and OnScale records its scale, both writing to the one FirstOutput that lives in
 * FirstOutputScale. Where nothing is bound or no scale event comes, the initial 1 stands.
 */
#include "platform/wayland/wayland_output_scale.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

// The scale event came in version 2.
constexpr std::uint32_t kOutputVersion = 2;

struct FirstOutput {
  wl_output* output = nullptr;
  int scale = 1;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& first = *static_cast<FirstOutput*>(data);
  // An output announced below version 2 is passed over and a later one may be taken: binding above
  // the announced version is a protocol error.
  if (first.output || std::strcmp(interface, wl_output_interface.name) != 0 || version < kOutputVersion) return;
  first.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, kOutputVersion));
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

// The empty handlers are needed: libwayland aborts on an event whose listener slot is null.
void OnGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                const char*, std::int32_t) {}
void OnMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OnDone(void*, wl_output*) {}
void OnScale(void* data, wl_output*, std::int32_t scale) { static_cast<FirstOutput*>(data)->scale = scale; }

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};
// Name and description come from version 4 on: never at the version bound.
const wl_output_listener kOutputListener{OnGeometry, OnMode, OnDone, OnScale, nullptr, nullptr};

}  // namespace

int FirstOutputScale() {
  const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) return 1;
  FirstOutput first;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &kRegistryListener, &first);
  // The globals come before the first roundtrip's answer, the output's state before the second's.
  if (wl_display_roundtrip(display.get()) >= 0 && first.output) {
    wl_output_add_listener(first.output, &kOutputListener, &first);
    wl_display_roundtrip(display.get());
  }
  // The proxies go before the connection, which the unique_ptr closes on return.
  if (first.output) wl_output_destroy(first.output);
  wl_registry_destroy(registry);
  // A scale of 0 or less becomes 1; 2 stays 2.
  return std::max(first.scale, 1);
}
