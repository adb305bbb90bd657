#include "platform/wayland/screencopy_capture.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "raster/frame_reduction.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/shm_pixels.h"
#include "platform/wayland/wayland_dispatch.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace {

using Clock = std::chrono::steady_clock;

// A proxy (or the connection) that goes with its owner.
template <auto kDestroy>
struct Destroyer {
  template <class T>
  void operator()(T* object) const {
    kDestroy(object);
  }
};
template <class T, auto kDestroy>
using Owned = std::unique_ptr<T, Destroyer<kDestroy>>;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("Screen capture through the compositor's screencopy: " + what);
}

std::string SocketName(const std::string& display) {
  if (!display.empty()) return display;
  const char* variable = std::getenv("WAYLAND_DISPLAY");
  return variable && *variable ? variable : "wayland-0";
}

// Reads and dispatches the compositor's events until done() holds. Throws when the connection
// breaks, or when the deadline passes first (`awaited` names what did not come).
void AwaitEvents(wl_display* display, Clock::time_point deadline, const std::function<bool()>& done,
                 const char* awaited) {
  switch (DispatchUntil(display, nullptr, deadline, done)) {
    case DispatchEnd::kDone:
      return;
    case DispatchEnd::kTimedOut:
      Fail(std::string("the compositor sent no ") + awaited + " in time");
    case DispatchEnd::kBroken:
      break;
  }
  Fail("the connection to the compositor broke (" + std::string(std::strerror(wl_display_get_error(display))) + ")");
}

// What the compositor has told of one frame so far.
struct FrameState {
  ShmLayout layout;
  bool announced = false;  // the buffer event: layout holds the frame's buffer
  bool ready = false;
  bool failed = false;
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
              std::uint32_t height, std::uint32_t stride) {
  auto& state = *static_cast<FrameState*>(data);
  state.layout.format = format;
  state.layout.width = static_cast<int>(width);
  state.layout.height = static_cast<int>(height);
  state.layout.stride = static_cast<int>(stride);
  state.announced = true;
}

void OnFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
  static_cast<FrameState*>(data)->layout.y_invert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void OnReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
  static_cast<FrameState*>(data)->ready = true;
}

void OnFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->failed = true; }

const zwlr_screencopy_frame_v1_listener kFrameListener{OnBuffer, OnFlags, OnReady, OnFailed};

// The globals a copy needs, bound at version 1: all that is used here.
struct Globals {
  Owned<wl_shm, wl_shm_destroy> shm;
  Owned<zwlr_screencopy_manager_v1, zwlr_screencopy_manager_v1_destroy> manager;
  // In the order the compositor announced them, each with its global's name.
  std::vector<std::pair<std::uint32_t, Owned<wl_output, wl_output_destroy>>> outputs;
};

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, 1));
}

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && !globals.shm)
    globals.shm.reset(Bind<wl_shm>(registry, name, wl_shm_interface));
  else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !globals.manager)
    globals.manager.reset(Bind<zwlr_screencopy_manager_v1>(registry, name, zwlr_screencopy_manager_v1_interface));
  else if (std::strcmp(interface, wl_output_interface.name) == 0)
    globals.outputs.emplace_back(name, Bind<wl_output>(registry, name, wl_output_interface));
}

// An output unplugged: the next one in line takes its place.
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto& outputs = static_cast<Globals*>(data)->outputs;
  std::erase_if(outputs, [name](const auto& output) { return output.first == name; });
}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnDone(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }

const wl_callback_listener kSyncListener{OnDone};

}  // namespace

// One connection to the compositor and the globals a copy needs. Its members go in the reverse
// order of their declaration: the connection last.
class ScreencopyCapture::Session {
 public:
  Session(const std::string& display, Clock::time_point deadline)
      : display_(wl_display_connect(display.empty() ? nullptr : display.c_str())) {
    const std::string socket = SocketName(display);
    if (!display_) Fail("no compositor answers at " + socket);
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &kRegistryListener, &globals_);
    // The registry sends every global before the answer to the sync.
    bool synced = false;
    const Owned<wl_callback, wl_callback_destroy> sync(wl_display_sync(display_.get()));
    wl_callback_add_listener(sync.get(), &kSyncListener, &synced);
    AwaitEvents(display_.get(), deadline, [&] { return synced; }, "list of its globals");
    if (!globals_.manager) Fail("the compositor at " + socket + " offers no zwlr_screencopy_manager_v1");
    if (!globals_.shm) Fail("the compositor at " + socket + " offers no shared memory (wl_shm)");
    if (globals_.outputs.empty()) Fail("the compositor at " + socket + " has no output");
  }

  void Copy(TBitmap& dest, Clock::time_point deadline) {
    if (globals_.outputs.empty()) Fail("the compositor's last output went away");
    FrameState state;
    const Owned<zwlr_screencopy_frame_v1, zwlr_screencopy_frame_v1_destroy> frame(
        zwlr_screencopy_manager_v1_capture_output(globals_.manager.get(), 0, globals_.outputs.front().second.get()));
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &kFrameListener, &state);
    AwaitEvents(display_.get(), deadline, [&] { return state.announced || state.failed; }, "buffer for the frame");
    if (state.failed) Fail("the compositor refused to copy its output");
    const ShmLayout& layout = state.layout;
    if (!ShmFormatReadable(layout.format))
      Fail("the compositor offers the frame only in " + ShmFormatName(layout.format) +
           ", which is not read here (XRGB8888, ARGB8888, XBGR8888 and ABGR8888 are)");
    // On a HiDPI output seen through XWayland the frame is the screen's size times the scale;
    // at a fractional scale it is the same picture at another ratio.
    const int factor = WholeFactor(layout.width, layout.height, dest.Width(), dest.Height());
    if (factor == 0 && !SameScaleBothWays(layout.width, layout.height, dest.Width(), dest.Height()))
      Fail("its first output is " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
           ", the screen " + std::to_string(dest.Width()) + " x " + std::to_string(dest.Height()));
    if (layout.stride < 4 * layout.width)
      Fail("the frame's rows of " + std::to_string(layout.stride) + " bytes cannot hold " +
           std::to_string(layout.width) + " pixels");
    if (std::string why; !buffer_.Fit(globals_.shm.get(), layout, why)) Fail(why);
    zwlr_screencopy_frame_v1_copy(frame.get(), buffer_.buffer());
    AwaitEvents(display_.get(), deadline, [&] { return state.ready || state.failed; }, "copied frame");
    if (state.failed) Fail("the compositor failed to copy its output");
    if (factor == 1) {
      ReadShmPixels(layout, buffer_.data(), dest);
      return;
    }
    TBitmap whole(layout.width, layout.height);
    ReadShmPixels(layout, buffer_.data(), whole);
    if (factor > 1) {
      ReduceByWholeFactor(whole, factor, dest);
    } else {
      Resample(whole, dest);
    }
  }

 private:
  Owned<wl_display, wl_display_disconnect> display_;
  Owned<wl_registry, wl_registry_destroy> registry_;
  Globals globals_;
  ShmBuffer buffer_;  // kept for the next frame of the same layout
};

ScreencopyCapture::ScreencopyCapture(std::string display, std::chrono::milliseconds deadline)
    : display_(std::move(display)), deadline_(deadline) {}

ScreencopyCapture::~ScreencopyCapture() = default;

void ScreencopyCapture::Capture(TBitmap& dest) {
  const Clock::time_point deadline = Clock::now() + deadline_;
  try {
    if (!session_) session_ = std::make_unique<Session>(display_, deadline);
    session_->Copy(dest, deadline);
  } catch (...) {
    session_.reset();  // the next capture starts on a connection of its own
    throw;
  }
}
