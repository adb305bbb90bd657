#include "tool_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"
#include "ratio_report.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kStep = 20;  // pixels between two pointer positions

// Pointer positions 20 pixels apart, back and forth across the screen in bands, so that
// every move is a 20-pixel move and successive moves reach new memory.
std::vector<TPoint> SerpentinePath() {
  std::vector<TPoint> path;
  bool right = true;
  for (int y = 60; y < kHeight - 60; y += kStep) {
    if (right)
      for (int x = 60; x < kWidth - 60; x += kStep) path.push_back({x, y});
    else
      for (int x = kWidth - 60 - kStep; x >= 60; x -= kStep) path.push_back({x, y});
    right = !right;
  }
  return path;
}

enum class Tool { SolidPen, HalfTonePen, Eraser };

// A form after start-up, in the mode of the tool, its largest size chosen and a stroke
// started, as the press leaves it.
// Two positions 20 pixels apart, back and forth: the same memory at every move, so what
// is left is the work itself rather than the wait for memory.
std::vector<TPoint> ShuttlePath() { return {{400, 300}, {420, 300}, {440, 300}, {420, 300}}; }

struct ToolScene {
  ToolScene(Tool tool, bool shuttle) : tool(tool), path(shuttle ? ShuttlePath() : SerpentinePath()) {
    form = StartForm(desktop, kWidth, kHeight, 3);
    if (tool == Tool::Eraser) {
      form->SetEraserMode();
      form->Eindex = 4;
    } else {
      form->Pindex = 4;
      form->cbCOlor.UserSelect(tool == Tool::SolidPen ? 4 : 12);
    }
    form->Image1MouseDown(nullptr, mbLeft, 0, path[0].X, path[0].Y);
    next = 1;
  }

  // What Image1MouseMove draws for the tool, without recording the point.
  void Move(TPoint p) {
    if (tool == Tool::Eraser) {
      form->EraseAt(form->bx, form->by);
      form->DrawEraserFrame(p.X, p.Y);
    } else {
      form->DrawPenTo(form->DisplayCanvas(), p.X, p.Y);
      form->DrawPenTo(form->bmPen->Canvas(), p.X, p.Y);
    }
  }
  TPoint Next() {
    const TPoint p = path[next];
    next = next + 1 == path.size() ? 1 : next + 1;  // path[0] -> path[1] is 20 pixels too
    return p;
  }

  Tool tool;
  std::vector<TPoint> path;
  std::size_t next = 0;
  FakeDesktop desktop;
  std::unique_ptr<TForm1> form;
};

// The rectangles one move changes on each surface, relative to the pointer.
struct Footprint {
  std::vector<TCanvasRect> display, ink;
};

Footprint MeasureFootprint(ToolScene& scene) {
  Footprint f;
  TCanvasRect d{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN}, k = d;
  auto grow = [](TCanvasRect& u, const TCanvasRect& r) {
    u = {std::min(u.Left, r.Left), std::min(u.Top, r.Top), std::max(u.Right, r.Right), std::max(u.Bottom, r.Bottom)};
  };
  scene.form->Image1.OnInvalidate = [&](const TCanvasRect& r) { grow(d, r); };
  scene.form->bmPen->Canvas().OnChange = [&](const TCanvasRect& r) { grow(k, r); };
  const TPoint p = scene.Next();
  scene.Move(p);
  scene.form->Image1.OnInvalidate = nullptr;
  scene.form->bmPen->Canvas().OnChange = nullptr;
  auto relative = [&](const TCanvasRect& r) {
    return TCanvasRect{r.Left - p.X, r.Top - p.Y, r.Right - p.X, r.Bottom - p.Y};
  };
  if (d.Left < d.Right) f.display.push_back(relative(d));
  if (k.Left < k.Right) f.ink.push_back(relative(k));
  return f;
}

// The floor: one read-modify-write pass over the bounding box of what the move changed
// on each surface.
void TouchFootprint(TBitmap& b, const std::vector<TCanvasRect>& rects, TPoint p) {
  for (const TCanvasRect& r : rects)
    for (std::int64_t y = r.Top + p.Y; y < r.Bottom + p.Y; ++y) {
      TPixel* row = b.ScanLine(static_cast<int>(y));
      for (std::int64_t x = r.Left + p.X; x < r.Right + p.X; ++x) row[x] |= 0x00010101u;
    }
}

const char* Name(Tool t) {
  switch (t) {
    case Tool::SolidPen: return "solid line width 18";
    case Tool::HalfTonePen: return "half-tone dot radius 10";
    default: return "eraser square 46";
  }
}

}  // namespace

void RegisterToolBenchmarks() {
  for (bool shuttle : {false, true})
  for (Tool tool : {Tool::SolidPen, Tool::HalfTonePen, Tool::Eraser}) {
    const std::string base = std::string(shuttle ? "move in cache/" : "move/") + Name(tool);
    const std::string subject = base + "/both surfaces", reference = base + "/floor";
    auto scene = std::make_shared<std::unique_ptr<ToolScene>>();
    auto footprint = std::make_shared<Footprint>();
    auto ready = [scene, footprint, tool, shuttle]() -> ToolScene& {
      if (!*scene) {
        *scene = std::make_unique<ToolScene>(tool, shuttle);
        *footprint = MeasureFootprint(**scene);
      }
      return **scene;
    };
    benchmark::RegisterBenchmark(subject.c_str(), [ready](benchmark::State& state) {
      ToolScene& s = ready();
      for (auto _ : state) {
        s.Move(s.Next());
        benchmark::ClobberMemory();
      }
    });
    benchmark::RegisterBenchmark(reference.c_str(), [ready, footprint](benchmark::State& state) {
      ToolScene& s = ready();
      for (auto _ : state) {
        const TPoint p = s.Next();
        TouchFootprint(s.form->Image1.Picture(), footprint->display, p);
        TouchFootprint(*s.form->bmPen, footprint->ink, p);
        benchmark::ClobberMemory();
      }
    });
    AddRatio(std::string(shuttle ? "one move in cache, " : "one move, ") + Name(tool) + " / floor", subject, reference,
             2.0);
  }
}
