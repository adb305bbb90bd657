// Prints the X server's CPU time (ms, from /proc/<pid>/schedstat) for setting the key
// shape of a full-screen window over some windows, for pictures from no ink to half a screen of
// half-tone ink, and per update of a 200 x 200 area; also this process's CPU time for the
// run-length pass and for the whole SetAll. Runs its own Xvfb.
// --window-manager: under openbox, the window framed as Qt's is; the manager's CPU time is
// added to the server's, since what it does for a shape change is the cost of that change.
//   x11_shape_cost [--input-only] [--compositor] [--window-manager] [--case N]... [--size WxH]
//                  [--warm] [--repeat N]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "support/process.h"
#include "platform/x11/x11_key_shape.h"
#include "platform/x11/x11_window_state.h"
#include "x_helpers.h"

namespace {

int screen_width = 1920, screen_height = 1080;  // set once from --size

// The CPU time the process has run, in milliseconds: from the scheduler's nanosecond count
// where the kernel keeps one, else utime + stime in whole clock ticks (10 ms).
double CpuMs(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long run_ns = 0;
  if (sched >> run_ns) return double(run_ns) / 1e6;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return 1000.0 * double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The same for this process, from getrusage: microseconds rather than whole ticks.
double OwnCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return 1000.0 * double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

struct Picture {
  std::vector<TPixel> pixels = std::vector<TPixel>(std::size_t(screen_width) * screen_height, ToPixel(KeyColor));
  void Dot(int x, int y, TColor c) {
    if (x >= 0 && y >= 0 && x < screen_width && y < screen_height)
      pixels[std::size_t(y) * screen_width + x] = ToPixel(c);
  }
};

// Strokes of a round pen 12 pixels wide along random lines; half-tone pens ink every other pixel.
Picture Strokes(int count, bool half_tone) {
  Picture p;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> px(0, screen_width - 1), py(0, screen_height - 1);
  for (int s = 0; s < count; ++s) {
    const int x0 = px(rng), y0 = py(rng), x1 = px(rng), y1 = py(rng);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int i = 0; i < steps; ++i) {
      const int cx = x0 + (x1 - x0) * i / steps, cy = y0 + (y1 - y0) * i / steps;
      for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
          if (dx * dx + dy * dy <= 36 && (!half_tone || ((cx + dx + cy + dy) & 1) == 0))
            p.Dot(cx + dx, cy + dy, clRed);
    }
  }
  return p;
}

// Half-tone over the left `share` of the screen.
Picture HalfTone(int share_percent) {
  Picture p;
  for (int y = 0; y < screen_height; ++y)
    for (int x = (y & 1); x < screen_width * share_percent / 100; x += 2) p.Dot(x, y, clBlue);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  bool input_only = false, compositor = false, warm = false, window_manager = false;
  int repeats = 0;
  std::set<long> only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--case") && i + 1 < argc) only.insert(std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &screen_width, &screen_height);
    if (!std::strcmp(argv[i], "--input-only")) input_only = true;
    if (!std::strcmp(argv[i], "--compositor")) compositor = true;
    if (!std::strcmp(argv[i], "--warm")) warm = true;
    if (!std::strcmp(argv[i], "--window-manager")) window_manager = true;
    if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeats = std::atoi(argv[++i]);
  }
  Xvfb server(screen_width, screen_height);
  std::unique_ptr<ChildProcess> openbox;
  if (window_manager) openbox = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"}, Environment{{"DISPLAY", server.Display()}});
  // What a shape change costs the server, and the window manager when one runs.
  auto server_cpu = [&] { return CpuMs(server.Pid()) + (openbox ? CpuMs(openbox->Pid()) : 0.0); };
  std::unique_ptr<ChildProcess> picom;
  if (compositor) {
    picom = std::make_unique<ChildProcess>(
        std::vector<std::string>{"picom", "--backend", "xrender", "--no-fading-openclose"},
        Environment{{"DISPLAY", server.Display()}});
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  XcbConnection other = Connect(server);
  XcbConnection app = Connect(server);
  // A desktop of a few windows beneath.
  MapWindow(other.get(), 0, 0, screen_width, screen_height, clGray);
  MapWindow(other.get(), 100, 100, 900, 700, clWhite);
  MapWindow(other.get(), 800, 300, 1000, 600, clYellow);
  if (window_manager && !WaitForWindowManager(app.get())) throw std::runtime_error("openbox did not start");
  // Like Qt's windows: no background for the server to paint, exposures reported to the client.
  const xcb_window_t w =
      window_manager
          ? MapManagedWindow(app.get(), 0, 0, screen_width, screen_height, XCB_EVENT_MASK_EXPOSURE)
          : MapWindow(app.get(), 0, 0, screen_width, screen_height, kNoBackground, XCB_EVENT_MASK_EXPOSURE);
  if (!w) throw std::runtime_error("openbox did not frame the window");

  struct Case {
    const char* name;
    Picture picture;
  };
  const Case cases[] = {{"no ink", Picture()},
                        {"50 solid strokes", Strokes(50, false)},
                        {"50 half-tone strokes", Strokes(50, true)},
                        {"half the screen half-tone", HalfTone(50)},
                        {"whole screen half-tone", HalfTone(100)}};
  std::printf("%s shape, compositing manager %s, window manager %s\n", input_only ? "input" : "bounding",
              X11CompositorRunning(app.get(), 0) ? "running" : "absent", openbox ? "openbox" : "absent");
  std::printf("%dx%d\n", screen_width, screen_height);
  std::printf("%-28s %10s %12s %12s %14s %14s %12s %12s %12s\n", "picture", "rectangles", "SetAll: server", "wall ms",
              "Update: same", "changed", "ours: runs", "ours: SetAll", "ours: mask");
  for (const Case& c : cases) {
    if (!only.empty() && !only.count(long(&c - cases))) continue;
    X11KeyShape shape(app.get(), w, input_only);
    const PixelBufferSource src(c.picture.pixels.data(), screen_width, screen_height, screen_width);
    // --warm: the shape was set once before, as when browse mode is entered again.
    if (warm) {
      shape.SetAll(src, ToPixel(KeyColor));
      Sync(app.get());
    }
    shape.Clear();
    Sync(app.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The run-length pass alone, a few times over to even out the noise.
    constexpr int kPasses = 5;
    std::size_t rects = 0;
    const double before_runs = OwnCpuMs();
    for (int i = 0; i < kPasses; ++i) rects = NonKeyRectangles(src, ToPixel(KeyColor)).size();
    const double runs = (OwnCpuMs() - before_runs) / kPasses;
    // SetAll also records which pixels are key (one byte each); a warm record, as on a window
    // entering browse mode again.
    KeyMaskMemory mask;
    mask.Record(src, ToPixel(KeyColor));
    const double before_mask = OwnCpuMs();
    for (int i = 0; i < kPasses; ++i) mask.Record(src, ToPixel(KeyColor));
    const double mask_ms = (OwnCpuMs() - before_mask) / kPasses;
    const double before = server_cpu();
    const double ours_before = OwnCpuMs();
    const auto start = std::chrono::steady_clock::now();
    shape.SetAll(src, ToPixel(KeyColor));
    Sync(app.get());
    Sync(other.get());
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const double ours_set_all = OwnCpuMs() - ours_before;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // repaints that follow
    double set_all = server_cpu() - before;
    // --repeat N: the shape is cleared and set N times more, and the mean of those settings
    // replaces the one reading, which a busy machine can disturb.
    if (repeats > 0) {
      double total = 0;
      for (int i = 0; i < repeats; ++i) {
        shape.Clear();
        Sync(app.get());
        Sync(other.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double cycle_before = server_cpu();
        shape.SetAll(src, ToPixel(KeyColor));
        Sync(app.get());
        Sync(other.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a compositor's repaint
        total += server_cpu() - cycle_before;
      }
      set_all = total / repeats;
    }
    // A 200 x 200 area changing place 10 times (the loupe moving): once over unchanged ink,
    // once with a 20 x 20 block of it turned from ink to key or back.
    constexpr int kUpdates = 10;
    auto area = [](int i) { return Rect(i * 40, i * 20, i * 40 + 200, i * 20 + 200); };
    double before_updates = server_cpu();
    for (int i = 0; i < kUpdates; ++i) shape.Update(src, ToPixel(KeyColor), area(i));
    Sync(app.get());
    Sync(other.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double unchanged = (server_cpu() - before_updates) / kUpdates;
    Picture changing = c.picture;
    const PixelBufferSource changing_src(changing.pixels.data(), screen_width, screen_height, screen_width);
    before_updates = server_cpu();
    for (int i = 0; i < kUpdates; ++i) {
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
          TPixel& p = changing.pixels[std::size_t(i * 20 + 90 + y) * screen_width + i * 40 + 90 + x];
          p = p == ToPixel(KeyColor) ? ToPixel(clRed) : ToPixel(KeyColor);
        }
      shape.Update(changing_src, ToPixel(KeyColor), area(i));
    }
    Sync(app.get());
    Sync(other.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double changed = (server_cpu() - before_updates) / kUpdates;
    shape.Clear();  // as the program does before its window goes
    Sync(app.get());
    std::printf("%-28s %10zu %12.1f %12ld %14.1f %14.1f %12.1f %12.1f %12.1f\n", c.name, rects, set_all,
                long(wall.count()), unchanged, changed, runs, ours_set_all, mask_ms);
    std::fflush(stdout);
  }
  return 0;
}
