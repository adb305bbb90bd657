// What entering browse mode with the whole screen in half-tone ink does to everyone else on the
// X server. Runs its own Xvfb (and picom with --compositor), a green desktop window and the
// program; inks the screen with the widest half-tone pen through XTest; then, from eraser mode,
// turns the desktop purple and presses Shift+Tab, and measures while the program enters browse
// mode:
//   - another client's round trip to the server (GetInputFocus, one every 2 ms): p50 and p99 of
//     the wait over time (see Summarise), the longest, and the time spent in round trips longer
//     than 250 ms;
//   - the X server's CPU time (and the program's, and picom's) until all are idle again;
//   - when the see-through is complete: whole rows read from the root every 25 ms show the ink on
//     every dot and the live desktop on a bare row above the ink, and the program's shapes have
//     stopped changing; how many of the pixels between the dots show the desktop by then; and
//     whether the ink ever disappeared (a dot of those rows showing anything but the ink).
// Then the same (round trips, server CPU) while another client maps and destroys a small window in
// browse mode, and for leaving browse mode again (not with --enter-only).
//   x11_browse_stall --program PATH [--size WxH] [--compositor] [--enter-only]
// Prints one line of key=value figures.
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xtest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_window_state.h"
#include "support/process.h"
#include "support/wait.h"
#include "x_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

int width = 1920, height = 1080;
constexpr TColor kDesktop = 0x008000;  // green, as the program's snapshot shows it
constexpr TColor kLive = 0x800080;     // purple: the desktop once the snapshot was taken
constexpr TColor kInk = clBlue;        // swatch 8: half-tone blue
constexpr int kInkTop = 44;            // strokes below the toolbar
constexpr TColor kPanel = clMedGray;   // the toolbar's face
constexpr double kStallMs = 250;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long run_ns = 0;
  return sched >> run_ns ? double(run_ns) / 1e6 : 0.0;
}

// Waits until none of the processes has run more than 3 ms in 300 ms (at most limit_s).
void WaitIdle(const std::vector<pid_t>& pids, int limit_s = 180) {
  auto total = [&] {
    double t = 0;
    for (pid_t p : pids) t += CpuMs(p);
    return t;
  };
  double last = total();
  int quiet = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(limit_s);
  while (quiet < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double now = total();
    quiet = now - last < 3 ? quiet + 1 : 0;
    last = now;
  }
}

void Move(xcb_connection_t* c, int x, int y) {
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(c), std::int16_t(x), std::int16_t(y), 0);
}
void Button(xcb_connection_t* c, bool press) {
  xcb_test_fake_input(c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void ShiftTab(xcb_connection_t* c) {
  const xcb_keycode_t shift = Keycode(c, XK_Shift_L), tab = Keycode(c, XK_Tab);
  FakeKey(c, shift, true);
  FakeTap(c, tab);
  FakeKey(c, shift, false);
}

// Opens a list of the toolbar, moves its selection `down` entries and takes it.
void PickFromList(xcb_connection_t* c, int x, int y, int down) {
  const TColor below = RootPixel(c, x, 60);
  FakeClick(c, x, y);
  if (!WaitUntil([&] { return RootPixel(c, x, 60) != below; }, std::chrono::milliseconds(5000)))
    throw std::runtime_error("no list opened");
  const xcb_keycode_t key_down = Keycode(c, XK_Down), key_return = Keycode(c, XK_Return);
  for (int i = 0; i < down; ++i) FakeTap(c, key_down);
  FakeTap(c, key_return);
  if (!WaitUntil([&] { return RootPixel(c, x, 60) == below; }, std::chrono::milliseconds(5000)))
    throw std::runtime_error("the list stayed open");
}

// The rows of the root window that are read to follow the see-through.
std::vector<int> SampleRows() {
  std::vector<int> rows;
  constexpr int kRows = 24;
  for (int i = 0; i < kRows; ++i) rows.push_back(kInkTop + 16 + (height - kInkTop - 24) * i / (kRows - 1));
  return rows;
}

struct Look {
  long ink_missing = 0;  // pixels of the ink's checkerboard that do not show the ink
  long key_opaque = 0;   // pixels between the dots that do not show the desktop
  long key = 0;          // pixels between the dots
  bool bare_through = false;  // the bare row above the ink shows the desktop
};

// A row without ink, between the toolbar and the first stroke; right of the toolbar.
constexpr int kBareRow = 28, kBareFrom = 300;

// How the sample rows look: every row read in one batch of requests.
Look LookAtRows(xcb_connection_t* c, const std::vector<int>& rows, TColor between) {
  std::vector<xcb_get_image_cookie_t> cookies;
  const xcb_get_image_cookie_t bare = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(c), kBareFrom, kBareRow,
                                                    std::uint16_t(width - kBareFrom), 1, ~0u);
  for (int y : rows)
    cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(c), 0, std::int16_t(y), std::uint16_t(width),
                                    1, ~0u));
  Look look;
  auto colour_of = [](std::uint32_t v) { return RgbToColor(v & 0xffffff); };
  if (XcbPtr<xcb_get_image_reply_t> image{xcb_get_image_reply(c, bare, nullptr)}) {
    const auto* p = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    look.bare_through = true;
    for (int x = 0; x < width - kBareFrom; ++x) look.bare_through &= colour_of(p[x]) == between;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookies[i], nullptr));
    if (!image) {
      look.ink_missing += width;
      continue;
    }
    const auto* p = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    const int y = rows[i];
    for (int x = 0; x < width; ++x) {
      const TColor colour = colour_of(p[x]);
      if ((x + y) % 2 == 0) {
        look.ink_missing += colour != kInk;
      } else {
        ++look.key;
        look.key_opaque += colour != between;
      }
    }
  }
  return look;
}

// Everything measured while one action runs.
struct Watch {
  std::vector<std::pair<double, double>> round_trips;  // (start after the action, ms)
  double through_ms = -1;    // the bare row shows the desktop from then on
  double last_shape_ms = -1;  // the last change of the program's shapes
  long samples = 0, samples_ink_missing = 0, worst_ink_missing = 0;
  double key_through_percent = 0;  // of the pixels between the dots at the end
  double server_ms = 0, program_ms = 0, compositor_ms = 0, idle_ms = 0;
};

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0, stalled = 0;
};

// Over time rather than over the round trips made: a stall of seconds is one round trip, but
// every request another client would have sent in that time waits for its end. So: for each
// millisecond, how long a request sent then would have waited (until the end of the round trip
// under way, or of the next one in the short pauses between them).
Percentiles Summarise(const std::vector<std::pair<double, double>>& trips) {
  std::vector<double> wait;
  Percentiles out;
  for (std::size_t i = 0; i < trips.size(); ++i) {
    const auto [at, d] = trips[i];
    if (d > kStallMs) out.stalled += d;
    out.max = std::max(out.max, d);
    for (double t = at; t < at + d; t += 1) wait.push_back(at + d - t);
    const double next = i + 1 < trips.size() ? trips[i + 1].first : at + d;
    const double next_d = i + 1 < trips.size() ? trips[i + 1].second : 0;
    for (double t = at + d; t < next; t += 1) wait.push_back(next - t + next_d);
  }
  if (wait.empty()) return out;
  std::sort(wait.begin(), wait.end());
  auto at = [&](double q) { return wait[std::min(wait.size() - 1, std::size_t(q * double(wait.size())))]; };
  out.p50 = at(0.5);
  out.p99 = at(0.99);
  return out;
}

// Runs the action while another client times its round trips and, with `through` set, the rows
// are watched until the key pixels show `through`; waits until the processes are idle.
Watch Measure(const Xvfb& server, pid_t program, pid_t compositor, const std::vector<xcb_window_t>& shaped,
              const std::function<void()>& action, bool watch_rows, TColor through) {
  Watch w;
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  Clock::time_point t0{};
  std::mutex lock;
  // A failure in a watching thread (the server gone) is reported once all have ended.
  std::string failure;
  auto guarded = [&](auto&& body) {
    return [&, body] {
      try {
        body();
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(lock);
        failure = e.what();
      }
    };
  };
  std::thread trips(guarded([&] {
    XcbConnection c = Connect(server);
    while (!stop) {
      const Clock::time_point a = Clock::now();
      Sync(c.get());
      const Clock::time_point b = Clock::now();
      if (started) {
        std::lock_guard<std::mutex> hold(lock);
        w.round_trips.emplace_back(Ms(a - t0), Ms(b - a));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }));
  std::thread rows;
  std::atomic<bool> complete{false};
  if (watch_rows) {
    rows = std::thread(guarded([&] {
      XcbConnection c = Connect(server);
      const std::vector<int> sample = SampleRows();
      while (!stop) {
        const Look look = LookAtRows(c.get(), sample, through);
        if (started) {
          std::lock_guard<std::mutex> hold(lock);
          ++w.samples;
          if (look.ink_missing) ++w.samples_ink_missing;
          w.worst_ink_missing = std::max(w.worst_ink_missing, look.ink_missing);
          const bool done = look.bare_through && look.ink_missing == 0;
          if (done && w.through_ms < 0) w.through_ms = Ms(Clock::now() - t0);
          if (!done) w.through_ms = -1;
          complete = done;
          w.key_through_percent = look.key ? 100.0 * double(look.key - look.key_opaque) / double(look.key) : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
    }));
  }
  // The program's shape changes, on its window and on a frame around it.
  std::thread shapes(guarded([&] {
    XcbConnection c = Connect(server);
    const std::uint8_t notify = xcb_get_extension_data(c.get(), &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    for (xcb_window_t w0 : shaped) xcb_shape_select_input(c.get(), w0, 1);
    Sync(c.get());
    while (!stop) {
      if (XcbPtr<xcb_generic_event_t> e{xcb_poll_for_event(c.get())}) {
        if (started && EventType(e.get()) == notify) {
          std::lock_guard<std::mutex> hold(lock);
          w.last_shape_ms = Ms(Clock::now() - t0);
        }
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double s0 = CpuMs(server.Pid()), p0 = CpuMs(program), c0 = CpuMs(compositor);
  t0 = Clock::now();
  started = true;
  action();
  WaitIdle({server.Pid(), program, compositor});
  w.idle_ms = Ms(Clock::now() - t0);
  if (watch_rows) WaitUntil([&] { return complete.load(); }, std::chrono::milliseconds(60000));
  w.server_ms = CpuMs(server.Pid()) - s0;
  w.program_ms = CpuMs(program) - p0;
  w.compositor_ms = compositor > 0 ? CpuMs(compositor) - c0 : 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  trips.join();
  shapes.join();
  if (rows.joinable()) rows.join();
  if (!failure.empty()) throw std::runtime_error(failure);
  return w;
}

// The program's top-level window (or its frame: the full-screen child of the root that is not the
// desktop) and the windows inside it.
std::vector<xcb_window_t> ProgramWindows(xcb_connection_t* c, xcb_window_t desktop) {
  std::vector<xcb_window_t> found;
  XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, Root(c)), nullptr));
  if (!tree) return found;
  const xcb_window_t* kids = xcb_query_tree_children(tree.get());
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0 && found.empty(); --i) {
    if (kids[i] == desktop) continue;
    XcbPtr<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr));
    XcbPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr));
    if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width >= width && g->height >= height)
      found.push_back(kids[i]);
  }
  for (std::size_t i = 0; i < found.size() && i < 8; ++i) {
    XcbPtr<xcb_query_tree_reply_t> inner(xcb_query_tree_reply(c, xcb_query_tree(c, found[i]), nullptr));
    if (!inner) continue;
    const xcb_window_t* in = xcb_query_tree_children(inner.get());
    for (int k = 0; k < xcb_query_tree_children_length(inner.get()); ++k) found.push_back(in[k]);
  }
  return found;
}

// The most rectangles a shape of that kind holds on any of the windows.
long ShapeRectangles(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, xcb_shape_kind_t kind) {
  long most = 0;
  for (xcb_window_t w : windows) {
    XcbPtr<xcb_shape_get_rectangles_reply_t> r(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, kind), nullptr));
    if (r) most = std::max<long>(most, xcb_shape_get_rectangles_rectangles_length(r.get()));
  }
  return most;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program;
  bool compositor = false, enter_only = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--program") && i + 1 < argc) program = argv[++i];
    if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &width, &height);
    if (!std::strcmp(argv[i], "--compositor")) compositor = true;
    if (!std::strcmp(argv[i], "--enter-only")) enter_only = true;
  }
  if (program.empty()) {
    std::fprintf(stderr, "usage: x11_browse_stall --program PATH [--size WxH] [--compositor] [--enter-only]\n");
    return 2;
  }
  try {
    Xvfb server(width, height);
    std::unique_ptr<ChildProcess> picom;
    XcbConnection desk = Connect(server);
    XcbConnection x = Connect(server);
    if (compositor) {
      picom = std::make_unique<ChildProcess>(
          std::vector<std::string>{"picom", "--backend", "xrender", "--no-fading-openclose"},
          Environment{{"DISPLAY", server.Display()}});
      if (!WaitUntil([&] { return X11CompositorRunning(x.get(), 0); }, std::chrono::milliseconds(10000)))
        throw std::runtime_error("picom did not start");
    }
    const xcb_window_t desktop = MapWindow(desk.get(), 0, 0, width, height, kDesktop, 0, true);
    ChildProcess lumiscribe({program}, Environment{{"DISPLAY", server.Display()}, {"QT_QPA_PLATFORM", "xcb"}});
    if (!WaitUntil([&] { return RootPixel(x.get(), 8, 15) == kPanel; }, std::chrono::milliseconds(30000)))
      throw std::runtime_error("the program did not show its toolbar");
    const pid_t compositor_pid = picom ? picom->Pid() : 0;
    const std::vector<pid_t> all{server.Pid(), lumiscribe.Pid(), compositor_pid};
    WaitIdle(all);

    PickFromList(x.get(), 105, 16, 8);  // swatch 8, half-tone blue
    PickFromList(x.get(), 159, 16, 3);  // width 4, the widest
    // Horizontal strokes 14 rows apart; the pen's dots are 18 pixels across.
    for (int y = kInkTop; y < height + 8; y += 14) {
      const int row = std::min(y, height - 2);
      Move(x.get(), 2, row);
      Sync(x.get());
      Button(x.get(), true);
      Sync(x.get());
      for (int px = 2; px < width; px += 97) {
        Move(x.get(), px, row);
        Sync(x.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      Move(x.get(), width - 2, row);
      Button(x.get(), false);
      Sync(x.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Move(x.get(), width / 2, 20);
    Sync(x.get());
    WaitIdle(all);
    const Look inked = LookAtRows(x.get(), SampleRows(), kDesktop);
    if (inked.ink_missing || inked.key_opaque)
      throw std::runtime_error("the ink does not cover the screen: " + std::to_string(inked.ink_missing) +
                               " dot pixels without ink, " + std::to_string(inked.key_opaque) +
                               " pixels between the dots without the desktop");

    ShiftTab(x.get());  // eraser
    WaitIdle(all);
    // The live desktop now differs from the snapshot: where it shows, the see-through is done.
    const std::uint32_t live = ColorToRgb(kLive);
    xcb_change_window_attributes(desk.get(), desktop, XCB_CW_BACK_PIXEL, &live);
    xcb_clear_area(desk.get(), 0, desktop, 0, 0, 0, 0);
    Sync(desk.get());
    const std::vector<xcb_window_t> shaped = ProgramWindows(x.get(), desktop);
    if (shaped.empty()) throw std::runtime_error("the program's window was not found");
    const Watch enter =
        Measure(server, lumiscribe.Pid(), compositor_pid, shaped, [&] { ShiftTab(x.get()); }, true, kLive);
    const long bounding = ShapeRectangles(x.get(), shaped, XCB_SHAPE_SK_BOUNDING);
    const long input = ShapeRectangles(x.get(), shaped, XCB_SHAPE_SK_INPUT);
    WaitIdle(all);
    // Another program opens a small window over the desktop in browse mode (a menu, say) and
    // closes it again: the server recomputes the clips beneath our window each time.
    XcbConnection menu_client = Connect(server);
    const Watch menu = Measure(server, lumiscribe.Pid(), compositor_pid, shaped, [&] {
      const xcb_window_t menu = MapWindow(menu_client.get(), width / 2, height / 2, 200, 300, clWhite, 0, true);
      xcb_destroy_window(menu_client.get(), menu);
      Sync(menu_client.get());
    }, false, kDesktop);
    WaitIdle(all);
    const Watch leave = enter_only ? Watch{}
                                   : Measure(server, lumiscribe.Pid(), compositor_pid, shaped,
                                             [&] { ShiftTab(x.get()); }, false, kDesktop);

    // See-through complete: the bare row shows the desktop, every dot the ink, and the shapes
    // have stopped changing.
    const double complete = enter.through_ms < 0 ? -1 : std::max(enter.through_ms, enter.last_shape_ms);
    const Percentiles in = Summarise(enter.round_trips), out = Summarise(leave.round_trips),
                      other = Summarise(menu.round_trips);
    std::printf("size=%dx%d comp=%s bounding_rects=%ld input_rects=%ld enter_server_ms=%.0f enter_program_ms=%.0f "
                "enter_picom_ms=%.0f enter_rtt_p50=%.1f enter_rtt_p99=%.1f enter_rtt_max=%.0f enter_stalled_ms=%.0f "
                "complete_ms=%.0f key_through_pct=%.0f ink_lost_samples=%ld/%ld worst_ink_lost_px=%ld "
                "menu_server_ms=%.0f menu_rtt_max=%.0f leave_server_ms=%.0f leave_rtt_p99=%.1f leave_rtt_max=%.0f\n",
                width, height, compositor ? "picom" : "none", bounding, input,
                enter.server_ms, enter.program_ms, enter.compositor_ms, in.p50, in.p99, in.max, in.stalled, complete,
                enter.key_through_percent, enter.samples_ink_missing, enter.samples, enter.worst_ink_missing,
                menu.server_ms, other.max, leave.server_ms, out.p99, out.max);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "x11_browse_stall: %s\n", e.what());
    return 1;
  }
}
