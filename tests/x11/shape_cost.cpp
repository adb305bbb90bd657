// Prints the X server's CPU time (ms, from /proc/<pid>/stat, 10 ms ticks) for setting the key
// shape of a full-screen window over some windows, for pictures from no ink to half a screen of
// half-tone ink, and per update of a 200 x 200 area; also this process's CPU time for the
// run-length pass and for the whole SetAll. Runs its own Xvfb (on the given display if any).
// --window-manager: under openbox, the window framed as Qt's is; the manager's CPU time is
// added to the server's, since what it does for a shape change is the cost of that change.
//   x11_shape_cost [--input-only] [--compositor] [--window-manager] [--case N]... [--size WxH]
//                  [--display :N] [--warm] [--repeat N]
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "platform/qt/x11_key_shape.h"
#include "platform/qt/x11_window_state.h"
#include "x_helpers.h"
#include "xvfb_server.h"

namespace {

int screen_width = 1920, screen_height = 1080;  // set once from --size

// utime + stime of the process, in milliseconds.
double CpuMs(pid_t pid) {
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

// An Xvfb on a display of the caller's choosing, for runs that must keep off the shared ones.
class FixedXvfb {
 public:
  FixedXvfb(const std::string& display, int width, int height) : display_(display) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // not left behind when this tool is killed
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;  // display taken: that server exited
      xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
      const bool up = !xcb_connection_has_error(c);
      xcb_disconnect(c);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    throw std::runtime_error("no Xvfb could be started on " + display);
  }
  ~FixedXvfb() { Stop(); }
  const std::string& Display() const { return display_; }
  pid_t Pid() const { return pid_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string display_;
  pid_t pid_ = -1;
};

XcbConnection ConnectTo(const std::string& display) {
  XcbConnection c(xcb_connect(display.c_str(), nullptr));
  if (xcb_connection_has_error(c.get())) throw std::runtime_error("cannot connect to " + display);
  return c;
}

pid_t StartCompositor(const std::string& display) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("DISPLAY", display.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("picom", "picom", "--backend", "xrender", "--no-fading-openclose", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  XcbPtr<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 100; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A full-screen window without decorations, mapped once the window manager has framed it.
xcb_window_t MapManagedWindow(xcb_connection_t* c) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t check = Intern(c, "_NET_SUPPORTING_WM_CHECK");
  if (!Eventually([&] {
        XcbPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return r && xcb_get_property_value_length(r.get()) == 4;
      }))
    throw std::runtime_error("openbox did not start");
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, std::uint16_t(screen_width),
                    std::uint16_t(screen_height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_EVENT_MASK, &events);
  const std::uint32_t no_decorations[5] = {2, 0, 0, 0, 0};
  const xcb_atom_t motif = Intern(c, "_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, no_decorations);
  // A map request that arrives while openbox is still starting up is dropped: ask again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    xcb_map_window(c, window);
    Sync(c);
    if (Eventually([&] {
          XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
          return tree && tree->parent != tree->root;
        }))
      return window;
  }
  throw std::runtime_error("openbox did not frame the window");
}

}  // namespace

int main(int argc, char** argv) {
  bool input_only = false, compositor = false, warm = false, window_manager = false;
  int repeats = 0;
  std::set<long> only;
  std::string display;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--case") && i + 1 < argc) only.insert(std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &screen_width, &screen_height);
    if (!std::strcmp(argv[i], "--display") && i + 1 < argc) display = argv[++i];
    if (!std::strcmp(argv[i], "--input-only")) input_only = true;
    if (!std::strcmp(argv[i], "--compositor")) compositor = true;
    if (!std::strcmp(argv[i], "--warm")) warm = true;
    if (!std::strcmp(argv[i], "--window-manager")) window_manager = true;
    if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeats = std::atoi(argv[++i]);
  }
  std::unique_ptr<XvfbServer> shared_range;
  std::unique_ptr<FixedXvfb> fixed;
  if (display.empty()) {
    shared_range = std::make_unique<XvfbServer>(screen_width, screen_height);
    display = shared_range->Display();
  } else {
    fixed = std::make_unique<FixedXvfb>(display, screen_width, screen_height);
  }
  const pid_t x_server_pid = fixed ? fixed->Pid() : shared_range->Pid();
  std::unique_ptr<ChildProcess> openbox;
  if (window_manager) openbox = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"}, display);
  // What a shape change costs the server, and the window manager when one runs.
  auto server_cpu = [&] { return CpuMs(x_server_pid) + (openbox ? CpuMs(openbox->Pid()) : 0.0); };
  pid_t picom = compositor ? StartCompositor(display) : -1;
  if (compositor) std::this_thread::sleep_for(std::chrono::seconds(2));
  XcbConnection other = ConnectTo(display);
  XcbConnection app = ConnectTo(display);
  // A desktop of a few windows beneath.
  MapWindow(other.get(), 0, 0, screen_width, screen_height, clGray);
  MapWindow(other.get(), 100, 100, 900, 700, clWhite);
  MapWindow(other.get(), 800, 300, 1000, 600, clYellow);
  // Like Qt's windows: no background for the server to paint, exposures reported to the client.
  const xcb_window_t w = window_manager ? MapManagedWindow(app.get())
                                        : MapWindow(app.get(), 0, 0, screen_width, screen_height, kNoBackground,
                                                    XCB_EVENT_MASK_EXPOSURE);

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
    // --repeat N: the server's CPU is read in 10 ms ticks; the shape is cleared and set N times
    // more and the mean of those cycles (an upper bound: clearing counts too) replaces the one
    // reading.
    if (repeats > 0) {
      const double cycles_before = server_cpu();
      for (int i = 0; i < repeats; ++i) {
        shape.Clear();
        Sync(app.get());
        shape.SetAll(src, ToPixel(KeyColor));
        Sync(app.get());
        Sync(other.get());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      set_all = (server_cpu() - cycles_before) / repeats;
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
    std::printf("%-28s %10zu %12.0f %12ld %14.1f %14.1f %12.1f %12.1f %12.1f\n", c.name, rects, set_all,
                long(wall.count()), unchanged, changed, runs, ours_set_all, mask_ms);
    std::fflush(stdout);
  }
  if (picom > 0) {
    kill(picom, SIGTERM);
    waitpid(picom, nullptr, 0);
  }
  return 0;
}
