// Drives strokes through the form on a 1920 x 1080 fake screen and prints the resident
// memory after 1,000 and after 100,000 of them. Nothing a stroke does may keep memory but
// the undo history, which stops at its cap: less the history, the two figures should be
// the same, give or take the allocator's pages.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// A small fixed pseudo-random sequence, so that every run draws the same strokes.
struct Lcg {
  std::uint32_t state = 12345;
  std::uint32_t Next(std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  }
};

class StrokeDriver {
 public:
  StrokeDriver() {
    form_ = StartForm(desktop_, 1920, 1080);
  }

  // Press, ten moves, release; the tool, swatch and width change from stroke to stroke,
  // and now and then the window goes through browse mode and back (a fresh snapshot).
  void Stroke(int n) {
    TForm1& f = *form_;
    if (n % 500 == 499) {
      f.bbtrans.UserClick();
      f.btnPen.UserClick();
    }
    if (n % 7 == 3)
      f.btnclr.UserClick();
    else
      f.btnPen.UserClick();
    if (f.cbCOlor.Enabled()) f.cbCOlor.UserSelect(static_cast<int>(rng_.Next(16)));
    f.cbWidth.UserSelect(static_cast<int>(rng_.Next(5)));
    desktop_.now += 250;  // beyond the click guard after a clear
    desktop_.ctrl_down = n % 50 == 0;  // the loupe now and then
    int x = static_cast<int>(rng_.Next(1920)), y = static_cast<int>(rng_.Next(1080));
    f.Image1.MouseDown(mbLeft, 0, x, y);
    for (int i = 0; i < 10; ++i) {
      x += static_cast<int>(rng_.Next(81)) - 40;
      y += static_cast<int>(rng_.Next(81)) - 40;
      f.Image1.MouseMove(ssLeft, x, y);
    }
    f.Image1.MouseUp(mbLeft, 0, x, y);
    if (n % 1000 == 999) f.Image1.DblClick();  // clear the ink now and then
  }

  long HistoryKb() const { return static_cast<long>(form_->InkHistory.MemoryUsed() / 1024); }

 private:
  FakeDesktop desktop_;
  std::unique_ptr<TForm1> form_;
  Lcg rng_;
};

}  // namespace

int main() {
  StrokeDriver driver;
  const long started = StatusKb("VmRSS");
  int n = 0;
  for (; n < 1000; ++n) driver.Stroke(n);
  const long after_1k = StatusKb("VmRSS") - driver.HistoryKb();
  std::printf("resident after start-up:       %ld kB\n", started);
  std::printf("undo history after 1,000:      %ld kB\n", driver.HistoryKb());
  std::printf("resident after 1,000 strokes:   %ld kB, less the history\n", after_1k);
  std::fflush(stdout);  // the next 99,000 take minutes
  for (; n < 100000; ++n) driver.Stroke(n);
  const long after_100k = StatusKb("VmRSS") - driver.HistoryKb();
  std::printf("undo history after 100,000:    %ld kB\n", driver.HistoryKb());
  std::printf("resident after 100,000 strokes: %ld kB, less the history\n", after_100k);
  std::printf("peak resident (VmHWM):          %ld kB\n", StatusKb("VmHWM"));
  std::printf("ratio 100,000 / 1,000:          %.4f\n", static_cast<double>(after_100k) / after_1k);
  return 0;
}
