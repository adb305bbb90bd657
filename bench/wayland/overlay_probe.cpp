// The overlay's own costs, measured from inside a Wayland session by a client that uses the
// program's overlay code on Qt's Wayland platform: a full-screen opaque window made a layer
// surface by WaylandWindowSystem, as the program's main window is.
//
//   overlay_probe capture ROUNDS
//     Each round: the window shown opaque, then the program's snapshot route (hidden: a clear
//     buffer, its frame waited for, then the compositor's copy of the output), against a bare
//     copy of the output on a connection kept open (ScreencopyCapture alone) and against grim
//     (a process that connects, copies and writes a PNG), all three in turn in every round.
//   overlay_probe region COMPOSITOR_PID ROUNDS LIMIT_S FILE...
//     Each round sends each file's region (one "x y width height" line a rectangle) as the
//     surface's input region, waited for with a round trip; reports the wall time and the
//     compositor's CPU time (/proc/PID/schedstat) of each. The regions go in turn, so that a
//     slower moment of the machine weighs on all alike. A send that takes longer than LIMIT_S
//     seconds ends the probe with an error.
// Prints "name value" lines: milliseconds, medians over the rounds.
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wayland/screencopy_capture.h"
#include "platform/wayland/wayland_dispatch.h"
#include "platform/wayland/wayland_layer_surface.h"
#include "platform/wayland/wayland_window_system.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double CpuMs(const std::string& pid) {
  std::ifstream sched("/proc/" + pid + "/schedstat");
  unsigned long long run_ns = 0;
  return sched >> run_ns ? double(run_ns) / 1e6 : 0.0;
}

// Lets Qt paint and the compositor show it, for about `ms` milliseconds.
void Settle(int ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A round trip to the compositor on a queue of our own: it has handled every request before.
class RoundTrip {
 public:
  explicit RoundTrip(wl_display* display) : display_(display), queue_(wl_display_create_queue(display)) {
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
  }
  ~RoundTrip() {
    wl_proxy_wrapper_destroy(wrapper_);
    wl_event_queue_destroy(queue_);
  }
  bool Run(std::chrono::seconds limit) {
    bool done = false;
    wl_callback* sync = wl_display_sync(wrapper_);
    static const wl_callback_listener listener{[](void* data, wl_callback*, std::uint32_t) {
      *static_cast<bool*>(data) = true;
    }};
    wl_callback_add_listener(sync, &listener, &done);
    const DispatchEnd end = DispatchUntil(display_, queue_, Clock::now() + limit, [&] { return done; });
    wl_callback_destroy(sync);
    return end == DispatchEnd::kDone;
  }

 private:
  wl_display* display_;
  wl_event_queue* queue_;
  wl_display* wrapper_;
};

std::vector<ShapeRect> ReadRegion(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<ShapeRect> rects;
  int x, y, w, h;
  while (in >> x >> y >> w >> h)
    rects.push_back({std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h)});
  return rects;
}

// A full-screen opaque window as the program's main window is made: its native window first,
// given its layer surface, then shown.
QWidget& OpaqueWindow(QWidget& window) {
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  window.setPalette(palette);
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  window.winId();
  return window;
}

int Capture(int rounds) {
  auto program_copy = std::make_shared<ScreencopyCapture>();
  WaylandWindowSystem system([program_copy](TBitmap& dest, QPoint, QSize) { program_copy->Capture(dest); });
  QWidget window;
  system.AttachWindow(OpaqueWindow(window));
  window.show();
  Settle(300);
  const QSize size = system.ScreenSize();
  TBitmap shot(size.width(), size.height());
  ScreencopyCapture bare;
  // Both connected before the first timed copy, as the program's is after its first snapshot.
  bare.Capture(shot);
  system.SetHidden(true);
  system.Capture(shot, QPoint(0, 0), true);
  std::vector<double> ours, bare_ms, grim_ms;
  for (int i = 0; i < rounds; ++i) {
    system.SetHidden(false);
    Settle(150);  // the opaque picture on screen again
    Clock::time_point start = Clock::now();
    system.SetHidden(true);
    system.Capture(shot, QPoint(0, 0), true);
    ours.push_back(Ms(Clock::now() - start));

    // Each copy starts from an output at rest, as the program's snapshot does.
    Settle(150);
    start = Clock::now();
    bare.Capture(shot);
    bare_ms.push_back(Ms(Clock::now() - start));

    Settle(150);
    start = Clock::now();
    if (std::system("grim /tmp/overlay-probe-grim.png") != 0) throw std::runtime_error("grim failed");
    grim_ms.push_back(Ms(Clock::now() - start));
  }
  std::printf("capture_rounds %d\n", rounds);
  std::printf("capture_ours_ms %.2f\n", Median(ours));
  std::printf("capture_bare_ms %.2f\n", Median(bare_ms));
  std::printf("capture_grim_ms %.2f\n", Median(grim_ms));
  return 0;
}

// The region as the overlay sends it (wayland_layer_surface.cpp), flushed every 100 pieces, but
// with time for a region far beyond our budget: the compositor reads the socket only as fast as
// it adds the pieces, and that slows down as the region grows.
void SendRegion(wl_display* display, wl_compositor* compositor, wl_surface* surface,
                const std::vector<ShapeRect>& rects, Clock::time_point deadline) {
  const auto flush = [&](std::size_t sent) {
    if (FlushWithin(display, deadline)) return;
    const std::string when = " after " + std::to_string(sent) + " of " + std::to_string(rects.size()) + " rectangles";
    if (const int error = wl_display_get_error(display))
      throw std::runtime_error("the connection broke" + when + ": " + std::strerror(error));
    throw std::runtime_error("the time ran out" + when);
  };
  wl_region* region = wl_compositor_create_region(compositor);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    wl_region_add(region, rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if ((i + 1) % 100 == 0) flush(i + 1);
  }
  wl_surface_set_input_region(surface, region);
  wl_region_destroy(region);
  wl_surface_commit(surface);
  flush(rects.size());
}

int Region(const std::string& compositor_pid, int rounds, int limit_s, const std::vector<std::string>& files) {
  QWidget window;
  WaylandLayerSurface layer(OpaqueWindow(window));
  window.show();
  Settle(300);
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = static_cast<wl_display*>(native->nativeResourceForWindow("display", window.windowHandle()));
  auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window.windowHandle()));
  auto* compositor = static_cast<wl_compositor*>(native->nativeResourceForIntegration("compositor"));
  if (!display || !surface || !compositor) throw std::runtime_error("Qt gives no Wayland objects");
  RoundTrip round_trip(display);
  std::vector<std::vector<ShapeRect>> regions;
  for (const std::string& file : files) regions.push_back(ReadRegion(file));
  std::vector<std::vector<double>> wall(files.size()), cpu(files.size());
  for (int i = 0; i < rounds; ++i) {
    for (std::size_t r = 0; r < regions.size(); ++r) {
      layer.SetInputRegion(nullptr);  // no region between sends, as in pen mode
      if (!round_trip.Run(std::chrono::seconds(300))) throw std::runtime_error("no round trip");
      const double cpu_before = CpuMs(compositor_pid);
      const Clock::time_point start = Clock::now();
      const Clock::time_point deadline = start + std::chrono::seconds(limit_s);
      SendRegion(display, compositor, surface, regions[r], deadline);
      if (!round_trip.Run(std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()) +
                          std::chrono::seconds(1)))
        throw std::runtime_error("no round trip after a region");
      wall[r].push_back(Ms(Clock::now() - start));
      cpu[r].push_back(CpuMs(compositor_pid) - cpu_before);
    }
  }
  for (std::size_t r = 0; r < regions.size(); ++r)
    std::printf("region%zu_rects %zu\nregion%zu_send_ms %.1f\nregion%zu_compositor_cpu_ms %.1f\n", r,
                regions[r].size(), r, Median(wall[r]), r, Median(cpu[r]));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  PrepareQtForOverlay();
  QApplication app(argc, argv);
  try {
    if (what == "capture" && argc == 3) return Capture(std::atoi(argv[2]));
    if (what == "region" && argc >= 6)
      return Region(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::vector<std::string>(argv + 5, argv + argc));
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "overlay_probe: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: overlay_probe capture ROUNDS | region COMPOSITOR_PID ROUNDS LIMIT_S FILE...\n");
  return 2;
}
