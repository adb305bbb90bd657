// What the overlay costs in a headless sway session at 1920 x 1080, each figure against a
// reference measured in the same run:
//   1. capture: the program's snapshot route (hidden, the frame shown, the compositor's copy)
//      against a bare copy of the output and against grim (overlay_probe capture);
//   2. browse entry with 50 strokes of the widest half-tone pen, drawn through the session's
//      pointer, against browse entry with no ink: wall time from `lumiscribe --next-mode` until
//      sway and the program are idle again, and the CPU time of each;
//   3. the input region of that ink: the rectangles the exact region needs, those we send
//      (CoverWithin at our budget), the send and round trip of each (overlay_probe region), and
//      the share of the key pixels within the strokes' bounding boxes that the coarsened region
//      takes, where a click lands on the ink instead of passing.
// Needs root for the namespaces, as the sway tests do. Settings through the environment:
// WLBENCH_ROUNDS (entries into browse mode, captures and region sends per case, 5),
// WLBENCH_EXACT_LIMIT_S (how long the whole exact region may take to send, 180).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/palette.h"
#include "platform/colorkey_region.h"
#include "platform/wayland/screencopy_capture.h"
#include "platform/wayland/wayland_key_shape.h"
#include "raster/color.h"
#include "support/wait.h"
#include "sway_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;
// The session's pointer places itself on a grid of 1280 x 800 over the output
// (tests/wayland/virtual_input.cpp).
constexpr int kGridWidth = 1280, kGridHeight = 800;
constexpr QRect kFoot{120, 160, 760, 640}, kOther{1040, 160, 760, 640};
constexpr QPoint kColorList{105, 16}, kWidthList{159, 16};
constexpr int kStrokes = 50;
// The widest pen's dots reach 9 pixels from the pointer.
constexpr int kPenReach = 10;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double CpuMs(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long run_ns = 0;
  return sched >> run_ns ? double(run_ns) / 1e6 : 0.0;
}

// How long the whole exact region may take to send (WLBENCH_EXACT_LIMIT_S, 180).
int ExactLimitSeconds() {
  const char* value = std::getenv("WLBENCH_EXACT_LIMIT_S");
  return value ? std::max(1, std::atoi(value)) : 180;
}

int Rounds() {
  const char* value = std::getenv("WLBENCH_ROUNDS");
  return value ? std::max(1, std::atoi(value)) : 5;
}

// The grid point the session's pointer goes to for an output pixel: the one that lands nearest
// the pixel's centre.
QPoint GridPoint(QPoint pixel) {
  return {std::min(kGridWidth - 1, int(std::lround((pixel.x() + 0.5) * kGridWidth / kWidth))),
          std::min(kGridHeight - 1, int(std::lround((pixel.y() + 0.5) * kGridHeight / kHeight)))};
}
QPointF OnOutput(QPoint grid) { return {grid.x() * double(kWidth) / kGridWidth, grid.y() * double(kHeight) / kGridHeight}; }

// The pixel a grid point lands on, when it lands well inside one.
std::optional<QPoint> ExactPixel(QPoint pixel) {
  const QPointF at = OnOutput(GridPoint(pixel));
  const double fx = at.x() - std::floor(at.x()), fy = at.y() - std::floor(at.y());
  if (QPoint(int(std::floor(at.x())), int(std::floor(at.y()))) != pixel) return std::nullopt;
  if (fx < 0.2 || fx > 0.8 || fy < 0.2 || fy > 0.8) return std::nullopt;
  return pixel;
}

struct Line {
  QPoint from, to;
  QRect Bounds() const {
    return QRect(from, to).normalized().adjusted(-kPenReach, -kPenReach, kPenReach, kPenReach) &
           QRect(0, 0, kWidth, kHeight);
  }
};

// Random lines below the toolbar (a fixed seed: the same ink in every run).
std::vector<Line> StrokeLines() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> px(12, kWidth - 12), py(60, kHeight - 12);
  std::vector<Line> lines;
  for (int i = 0; i < kStrokes; ++i) lines.push_back({{px(rng), py(rng)}, {px(rng), py(rng)}});
  return lines;
}

std::string Text(QRect r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
         std::to_string(r.y());
}

class WaylandBench : public ::testing::Test {
 protected:
  struct Entry {
    double wall_ms = 0, sway_cpu_ms = 0, ours_cpu_ms = 0, tell_ms = 0;
  };

  void SetUp() override {
    const std::string skip =
        sway.Start("output HEADLESS-1 mode " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                   "\nfocus_follows_mouse no\n" + Placed("[app_id=\"foot\"]", kFoot) +
                   Placed("[app_id=\"other\"]", kOther));
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
    for (const auto& entry : std::filesystem::directory_iterator(sway.File("rt-nobody"))) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) socket_ = entry.path();
    }
    ASSERT_FALSE(socket_.empty()) << "no compositor socket";
    screen_ = std::make_unique<ScreencopyCapture>(socket_);
    const std::vector<pid_t> sways = ProcessesRunning(SwayPath(), [&](const std::string& dir) {
      return ReadFile(dir + "/cmdline").find(sway.File("sway.conf")) != std::string::npos;
    });
    ASSERT_EQ(sways.size(), 1u) << "sway's process not found";
    sway_pid_ = sways[0];
  }

  static std::string SwayPath() {
    for (const char* path : {"/usr/bin/sway", "/usr/local/bin/sway"})
      if (std::filesystem::exists(path)) return std::filesystem::canonical(path);
    return "sway";
  }

  static std::string Placed(const std::string& criteria, QRect r) {
    return "for_window " + criteria + " floating enable, resize set " + std::to_string(r.width()) + " " +
           std::to_string(r.height()) + ", move position " + std::to_string(r.x()) + " " + std::to_string(r.y()) +
           "\n";
  }

  // The output's picture, pixel for pixel as the compositor copies it.
  void Screen(TBitmap& shot) {
    shot.SetSize(kWidth, kHeight);
    screen_->Capture(shot);
  }
  TColor ScreenPixel(QPoint p) {
    TBitmap shot;
    Screen(shot);
    return shot.Pixel(p.x(), p.y());
  }

  bool Pointer(QPoint pixel) {
    const QPoint grid = GridPoint(pixel);
    return sway.PointerMove(grid.x(), grid.y());
  }

  // Waits until sway and the program have each run less than 3 ms in 300 ms.
  void WaitIdle() {
    const std::vector<pid_t> pids{sway_pid_, program_pid_};
    const auto total = [&] {
      double t = 0;
      for (pid_t p : pids)
        if (p > 0) t += CpuMs(p);
      return t;
    };
    double last = total();
    int quiet = 0;
    const auto deadline = Clock::now() + 120s;
    while (quiet < 3 && Clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      const double now = total();
      quiet = now - last < 3 ? quiet + 1 : 0;
      last = now;
    }
  }

  bool Tell() { return sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--next-mode"}) == 0; }

  // From eraser mode: `lumiscribe --next-mode`, then until sway and the program have both been
  // idle for 500 ms (a 5 ms sample in which they ran more than 0.25 ms counts as busy).
  Entry EnterBrowse() {
    Entry e;
    const double sway0 = CpuMs(sway_pid_), ours0 = CpuMs(program_pid_);
    const Clock::time_point start = Clock::now();
    auto tell = sway.Run({LUMI_WAYLAND_PROGRAM, "--next-mode"}, sway.File("tell.log"));
    Clock::time_point last_busy = start;
    bool told = false;
    double last = sway0 + ours0;
    for (;;) {
      std::this_thread::sleep_for(5ms);
      const Clock::time_point now = Clock::now();
      const double cpu = CpuMs(sway_pid_) + CpuMs(program_pid_);
      if (cpu - last > 0.25) last_busy = now;
      last = cpu;
      if (!told && !tell->Running()) {
        told = true;
        e.tell_ms = Ms(now - start);
        EXPECT_EQ(tell->ExitStatus(), 0) << tell->Log();
      }
      if ((told && now - last_busy > 500ms) || now - start > 120s) break;
    }
    e.wall_ms = Ms(last_busy - start);
    e.sway_cpu_ms = CpuMs(sway_pid_) - sway0;
    e.ours_cpu_ms = CpuMs(program_pid_) - ours0;
    return e;
  }

  // Entries into browse mode from eraser mode, each left again for pen mode (a fresh snapshot)
  // but the last; medians.
  Entry Entries(int rounds) {
    std::vector<double> wall, sway_cpu, ours, tell;
    for (int i = 0; i < rounds; ++i) {
      EXPECT_TRUE(Tell());  // eraser
      WaitIdle();
      const Entry e = EnterBrowse();
      wall.push_back(e.wall_ms);
      sway_cpu.push_back(e.sway_cpu_ms);
      ours.push_back(e.ours_cpu_ms);
      tell.push_back(e.tell_ms);
      if (i + 1 < rounds) {
        EXPECT_TRUE(Tell());  // pen
        WaitIdle();
      }
    }
    return {Median(wall), Median(sway_cpu), Median(ours), Median(tell)};
  }

  // Opens a list of the toolbar, moves its selection `down` entries and takes it.
  void PickFromList(QPoint list, int down) {
    const QPoint below(list.x(), 60);
    const TColor before = ScreenPixel(below);
    ASSERT_TRUE(sway.Click(GridPoint(list).x(), GridPoint(list).y()));
    ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(below) != before; }, 5s)) << "no list opened";
    for (int i = 0; i < down; ++i) ASSERT_TRUE(sway.KeyTap("Down"));
    ASSERT_TRUE(sway.KeyTap("Return"));
    ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(below) == before; }, 5s)) << "the list stayed open";
  }

  void Draw(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
      const int steps = std::max(1, int(std::hypot(line.to.x() - line.from.x(), line.to.y() - line.from.y()) / 24));
      ASSERT_TRUE(Pointer(line.from));
      ASSERT_TRUE(sway.PointerPress());
      for (int i = 1; i <= steps; ++i)
        ASSERT_TRUE(Pointer(line.from + (line.to - line.from) * i / steps));
      ASSERT_TRUE(sway.PointerRelease());
    }
  }

  // The probe's figures; with `may_fail`, a probe that ends with an error leaves "error" in
  // `why` and no failure.
  std::map<std::string, double> Probe(const std::vector<std::string>& args, const std::string& log,
                                      std::chrono::milliseconds limit, std::string* why = nullptr) {
    std::vector<std::string> argv{LUMI_WAYLAND_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    auto probe = sway.Run(argv, sway.File(log));
    EXPECT_TRUE(probe->WaitExit(limit)) << "the probe did not end: " << probe->Log();
    if (why && probe->ExitStatus() != 0) {
      const std::string said = probe->Log();
      const std::size_t at = said.find("overlay_probe: ");
      *why = at == std::string::npos ? "the probe failed" : said.substr(at, said.find('\n', at) - at);
      return {};
    }
    EXPECT_EQ(probe->ExitStatus(), 0) << probe->Log();
    std::map<std::string, double> figures;
    std::istringstream in(probe->Log());
    std::string name;
    double value;
    while (in >> name >> value) figures[name] = value;
    return figures;
  }

  SwaySession sway;
  std::string socket_;
  std::unique_ptr<ScreencopyCapture> screen_;
  pid_t sway_pid_ = 0, program_pid_ = 0;
};

void WriteRegion(const std::string& path, const std::vector<ShapeRect>& rects) {
  std::ofstream out(path);
  for (const ShapeRect& r : rects) out << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height << '\n';
}

TEST_F(WaylandBench, CaptureBrowseEntryAndInputRegion) {
  const int rounds = Rounds();
  auto foot = sway.Run({"foot", "sh", "-c", "printf '\\033[?25l'; echo 'a native client'; exec sleep 3600"},
                       sway.File("foot.log"));
  auto other = sway.Run({"foot", "--app-id", "other", "sh", "-c", "printf '\\033[?25l'; exec sleep 3600"},
                        sway.File("other.log"));
  // Placed once both are there: a rule's size is not always applied to a window that maps while
  // another is being placed.
  ASSERT_TRUE(WaitUntil([&] { return !sway.WindowRect("foot").isNull() && !sway.WindowRect("other").isNull(); }, 10s))
      << "the terminals did not map\n" << foot->Log() << other->Log();
  for (const auto& [id, r] : {std::pair{"foot", kFoot}, std::pair{"other", kOther}})
    ASSERT_EQ(sway.RunToEnd({"swaymsg", "[app_id=\"" + std::string(id) + "\"] resize set " + std::to_string(r.width()) +
                                          " " + std::to_string(r.height()) + ", move position " +
                                          std::to_string(r.x()) + " " + std::to_string(r.y())}),
              0);
  ASSERT_TRUE(WaitUntil([&] { return sway.WindowRect("foot") == kFoot && sway.WindowRect("other") == kOther; }, 10s))
      << "the terminals are not in place: foot " << Text(sway.WindowRect("foot")) << ", other "
      << Text(sway.WindowRect("other"));
  WaitIdle();

  // 1. Capture, before the program runs: the probe is the only overlay.
  const auto capture = Probe({"capture", std::to_string(std::max(rounds, 9))}, "probe-capture.log", 120s);

  TBitmap desktop;
  Screen(desktop);
  auto program = sway.Run({LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  ASSERT_TRUE(WaitUntil(
      [&] { return ToColor(ScreenPixel({8, 15})) == clMedGray && ToColor(ScreenPixel({260, 15})) == clMedGray; }, 20s))
      << "no toolbar showed\n" << program->Log();
  ASSERT_EQ(LinkTarget("/proc/" + std::to_string(program->Pid()) + "/exe"),
            std::filesystem::canonical(LUMI_WAYLAND_PROGRAM).string());
  program_pid_ = program->Pid();
  WaitIdle();

  // 2. Browse entry: without ink, then with the strokes.
  const Entry bare = Entries(rounds);
  ASSERT_TRUE(Tell());  // pen
  WaitIdle();
  ASSERT_NO_FATAL_FAILURE(PickFromList(kColorList, 8));  // swatch 8, half-tone blue
  ASSERT_NO_FATAL_FAILURE(PickFromList(kWidthList, 3));  // the widest width
  const std::vector<Line> lines = StrokeLines();
  ASSERT_NO_FATAL_FAILURE(Draw(lines));
  ASSERT_TRUE(Pointer({kWidth - 1, kHeight - 1}));
  WaitIdle();
  const Entry inked = Entries(rounds);

  // 3. The region: what differs from the desktop is the program's (the ink, the toolbar).
  TBitmap shown;
  Screen(shown);
  std::vector<TPixel> mask(std::size_t(kWidth) * kHeight);
  const TPixel key = ToPixel(KeyColor), ink = ToPixel(clBlack);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      mask[std::size_t(y) * kWidth + x] = shown.ScanLine(y)[x] == desktop.ScanLine(y)[x] ? key : ink;
  const PixelBufferSource source(mask.data(), kWidth, kHeight, kWidth);
  const std::vector<ShapeRect> exact = NonKeyRectangles(source, key);
  const std::vector<ShapeRect> sent = CoverWithin(exact, WaylandKeyShape::kInputBudget);
  std::vector<bool> covered(mask.size()), boxed(mask.size());
  for (const ShapeRect& r : sent)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) covered[std::size_t(y) * kWidth + x] = true;
  for (const Line& line : lines) {
    const QRect b = line.Bounds();
    for (int y = b.top(); y <= b.bottom(); ++y)
      for (int x = b.left(); x <= b.right(); ++x) boxed[std::size_t(y) * kWidth + x] = true;
  }
  // A gap of the half-tone: a key pixel with ink on both sides, in its row or its column.
  const auto inked_at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight && mask[std::size_t(y) * kWidth + x] != key;
  };
  long key_in_boxes = 0, taken = 0, ink_pixels = 0, gaps = 0, gaps_taken = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const int x = int(i % kWidth), y = int(i / kWidth);
    if (mask[i] == key && ((inked_at(x - 1, y) && inked_at(x + 1, y)) || (inked_at(x, y - 1) && inked_at(x, y + 1)))) {
      ++gaps;
      if (covered[i]) ++gaps_taken;
    }
    if (mask[i] != key) {
      ++ink_pixels;
      EXPECT_TRUE(covered[i]) << "the coarsened region leaves out a pixel of the ink";
      continue;
    }
    if (!boxed[i]) continue;
    ++key_in_boxes;
    if (covered[i]) ++taken;
  }

  // Browse mode is in force as sent: a click on a key pixel that the region leaves out, over
  // foot and within a stroke's bounds where there is one, reaches foot.
  std::optional<QPoint> gap;
  const auto passes = [&](QPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (covered[std::size_t(p.y() + dy) * kWidth + p.x() + dx] || mask[std::size_t(p.y() + dy) * kWidth + p.x() + dx] != key)
          return false;
    return true;
  };
  for (bool within_ink : {true, false})
    for (int y = kFoot.top() + 20; y < kFoot.bottom() - 20 && !gap; ++y)
      for (int x = kFoot.left() + 20; x < kFoot.right() - 20 && !gap; ++x)
        if ((!within_ink || boxed[std::size_t(y) * kWidth + x]) && passes({x, y}) && ExactPixel({x, y})) gap = QPoint(x, y);
  ASSERT_TRUE(gap) << "no see-through pixel over foot to click";
  ASSERT_EQ(sway.RunToEnd({"swaymsg", "[app_id=\"other\"] focus"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == "other"; }, 3s));
  ASSERT_TRUE(Pointer(*gap));
  ASSERT_TRUE(sway.Click(GridPoint(*gap).x(), GridPoint(*gap).y()));
  EXPECT_TRUE(WaitUntil([&] { return sway.FocusedWindow() == "foot"; }, 3s))
      << "a click at " << gap->x() << "," << gap->y() << " did not reach foot";
  const bool gap_within_ink = boxed[std::size_t(gap->y()) * kWidth + gap->x()];

  program->Stop();
  program_pid_ = 0;
  // What we send, and the exact region's first rectangles at growing counts (the cost curve);
  // then the whole exact region once, last: beyond its time limit the probe gives up.
  std::vector<std::pair<std::string, std::size_t>> regions{{"sent (CoverWithin)", sent.size()}};
  std::vector<std::string> files;
  WriteRegion(sway.File("sent.txt"), sent);
  files.push_back(sway.File("sent.txt"));
  for (const std::size_t count : {WaylandKeyShape::kInputBudget, std::size_t(10000), std::size_t(30000)}) {
    if (count >= exact.size()) break;
    const std::string file = sway.File("exact-" + std::to_string(count) + ".txt");
    WriteRegion(file, std::vector<ShapeRect>(exact.begin(), exact.begin() + long(count)));
    files.push_back(file);
    regions.push_back({"exact, first " + std::to_string(count), count});
  }
  WaitIdle();
  std::vector<std::string> args{"region", std::to_string(sway_pid_), std::to_string(rounds), "60"};
  args.insert(args.end(), files.begin(), files.end());
  const auto region = Probe(args, "probe-region.log", 1200s);
  WaitIdle();
  WriteRegion(sway.File("exact.txt"), exact);
  const int exact_limit_s = ExactLimitSeconds();
  std::string exact_failed;
  const double sway_before_whole = CpuMs(sway_pid_);
  const Clock::time_point whole_start = Clock::now();
  const auto whole = Probe({"region", std::to_string(sway_pid_), "1", std::to_string(exact_limit_s),
                            sway.File("exact.txt")},
                           "probe-exact.log", std::chrono::seconds(exact_limit_s + 60), &exact_failed);
  const double whole_s = Ms(Clock::now() - whole_start) / 1000, whole_sway_s = (CpuMs(sway_pid_) - sway_before_whole) / 1000;

  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\nsway, headless, %d x %d, medians of %d rounds (capture: %d)\n", kWidth, kHeight, rounds,
              int(capture.count("capture_rounds") ? capture.at("capture_rounds") : 0));
  std::printf("1. capture (hide, frame shown, screencopy) %7.1f ms\n", capture.at("capture_ours_ms"));
  std::printf("   bare screencopy of the output           %7.1f ms   ours / bare = %.2f\n",
              capture.at("capture_bare_ms"), ratio(capture.at("capture_ours_ms"), capture.at("capture_bare_ms")));
  std::printf("   grim                                    %7.1f ms   ours / grim = %.2f\n",
              capture.at("capture_grim_ms"), ratio(capture.at("capture_ours_ms"), capture.at("capture_grim_ms")));
  std::printf("2. browse entry            wall ms   sway CPU ms   ours CPU ms   --next-mode ends ms\n");
  for (const auto& [name, e] : {std::pair{"no ink", bare}, std::pair{"50 half-tone strokes", inked}})
    std::printf("   %-22s %9.1f %13.1f %13.1f %21.1f\n", name, e.wall_ms, e.sway_cpu_ms, e.ours_cpu_ms, e.tell_ms);
  std::printf("   strokes / no ink        %9.2f %13.2f %13.2f\n", ratio(inked.wall_ms, bare.wall_ms),
              ratio(inked.sway_cpu_ms, bare.sway_cpu_ms), ratio(inked.ours_cpu_ms, bare.ours_cpu_ms));
  std::printf("3. input region of the strokes (and the toolbar): %ld ink pixels\n", ink_pixels);
  std::printf("   %-26s %11s %18s %12s %16s\n", "", "rectangles", "send + round trip", "sway CPU", "over sent (time)");
  const double sent_ms = region.count("region0_send_ms") ? region.at("region0_send_ms") : 0;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    const std::string n = "region" + std::to_string(r);
    if (!region.count(n + "_send_ms")) continue;
    std::printf("   %-26s %11zu %15.1f ms %9.1f ms %16.2f\n", regions[r].first.c_str(), regions[r].second,
                region.at(n + "_send_ms"), region.at(n + "_compositor_cpu_ms"),
                ratio(region.at(n + "_send_ms"), sent_ms));
  }
  if (whole.count("region0_send_ms"))
    std::printf("   %-26s %11zu %15.1f ms %9.1f ms %16.2f\n", "exact, whole", exact.size(),
                whole.at("region0_send_ms"), whole.at("region0_compositor_cpu_ms"),
                ratio(whole.at("region0_send_ms"), sent_ms));
  else
    std::printf("   %-26s %11zu   not done within %d s: %s (probe %.0f s, sway CPU %.0f s)\n", "exact, whole",
                exact.size(), exact_limit_s, exact_failed.c_str(), whole_s, whole_sway_s);
  std::printf("   sent / exact rectangles: %.4f\n", ratio(double(sent.size()), double(exact.size())));
  std::printf("   key pixels within the strokes' bounding boxes: %ld; taking a click instead of passing: %ld = %.1f%%\n",
              key_in_boxes, taken, 100.0 * ratio(double(taken), double(key_in_boxes)));
  std::printf("   gaps between the half-tone's dots: %ld; taking a click: %ld = %.1f%%\n", gaps, gaps_taken,
              100.0 * ratio(double(gaps_taken), double(gaps)));
  std::printf("   a click on a see-through pixel %s at %d,%d reached foot\n",
              gap_within_ink ? "within a stroke's bounding box" : "beside the ink", gap->x(), gap->y());
}

}  // namespace
