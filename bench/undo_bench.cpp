#include "undo_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"
#include "ratio_report.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// The pen at its widest; a stroke from (x0, y0) to (x1, y1) in moves 16 pixels apart.
void WideStroke(TForm1& form, FakeDesktop& desktop, int x0, int y0, int x1, int y1) {
  desktop.now += 1000;  // well past the click guard
  form.Image1.MouseDown(mbLeft, 0, x0, y0);
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 16;
  for (int i = 1; i <= steps; ++i)
    form.Image1.MouseMove(ssLeft, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  form.Image1.MouseUp(mbLeft, 0, x1, y1);
}

// A 4K form with one full-screen diagonal of the widest pen, drawn and kept as a change.
struct DiagonalScene {
  DiagonalScene() {
    form = StartForm(desktop, kWidth, kHeight, 5);
    form->cbWidth.UserSelect(4);
    WideStroke(*form, desktop, 0, 0, kWidth - 1, kHeight - 1);
    const std::size_t n = static_cast<std::size_t>(kWidth) * kHeight;
    from.assign(n, ToPixel(KeyColor));
    to.assign(n, 0);
  }
  FakeDesktop desktop;
  std::unique_ptr<TForm1> form;
  std::vector<TPixel> from, to;  // the frame copy's buffers
};

DiagonalScene& Scene() {
  static DiagonalScene scene;
  return scene;
}

}  // namespace

void RegisterUndoBenchmarks() {
  // Undo alone, then redo alone: the other step runs outside the timing, so that every
  // iteration starts from the same state.
  benchmark::RegisterBenchmark("undo/Undo/diagonal/3840x2160", [](benchmark::State& state) {
    DiagonalScene& s = Scene();
    for (auto _ : state) {
      s.form->Undo();
      state.PauseTiming();
      s.form->Redo();
      state.ResumeTiming();
    }
  });
  benchmark::RegisterBenchmark("undo/Redo/diagonal/3840x2160", [](benchmark::State& state) {
    DiagonalScene& s = Scene();
    for (auto _ : state) {
      state.PauseTiming();
      s.form->Undo();
      state.ResumeTiming();
      s.form->Redo();
    }
  });
  // What a release adds to keep the stroke as a change: the drawn tiles compared with the
  // history's copy of the layer, the changed ones compressed.
  benchmark::RegisterBenchmark("undo/Record/diagonal/3840x2160", [](benchmark::State& state) {
    DiagonalScene& s = Scene();
    TCanvas& ink = s.form->bmPen->Canvas();
    for (auto _ : state) {
      state.PauseTiming();
      s.form->Undo();
      ink.Pen.Color = clBlue;
      ink.Pen.Width = 2 * s.form->PenRadius();
      ink.MoveTo(0, 0);
      const int steps = kWidth / 16;  // as the pointer's moves draw it
      for (int i = 1; i <= steps; ++i) ink.LineTo((kWidth - 1) * i / steps, (kHeight - 1) * i / steps);
      state.ResumeTiming();
      s.form->RecordInkChange();
    }
  });
  // The reference: one frame-sized copy, memory to memory.
  benchmark::RegisterBenchmark("undo/frame_copy/3840x2160", [](benchmark::State& state) {
    DiagonalScene& s = Scene();
    for (auto _ : state) {
      std::memcpy(s.to.data(), s.from.data(), s.from.size() * sizeof(TPixel));
      benchmark::DoNotOptimize(s.to.data());
      benchmark::ClobberMemory();
    }
  });
  AddRatio("Undo 4K widest diagonal / frame copy", "undo/Undo/diagonal/3840x2160", "undo/frame_copy/3840x2160", 1.0);
  AddRatio("Redo 4K widest diagonal / frame copy", "undo/Redo/diagonal/3840x2160", "undo/frame_copy/3840x2160", 1.0);
  AddRatio("Record of it at the release / frame copy", "undo/Record/diagonal/3840x2160", "undo/frame_copy/3840x2160",
           1.0);

  // What the history keeps for 1000 full-screen strokes at 4K: lines across the whole
  // width at heights and slopes that change from stroke to stroke, in every swatch and
  // width. Then more of them, until the cap drops the oldest: the history's capacity.
  benchmark::RegisterBenchmark("undo/memory/1000_strokes/3840x2160", [](benchmark::State& state) {
    for (auto _ : state) {
      FakeDesktop desktop;
      auto form = StartForm(desktop, kWidth, kHeight, 5);
      const TInkHistory& h = form->InkHistory;
      auto stroke = [&](int k) {
        form->cbCOlor.UserSelect(k % 16);
        form->cbWidth.UserSelect(k % 5);
        const int y0 = (k * 397) % kHeight, y1 = (k * 1021 + 700) % kHeight;
        WideStroke(*form, desktop, 0, y0, kWidth - 1, y1);
      };
      int k = 0;
      for (; k < 1000; ++k) stroke(k);
      const double used = static_cast<double>(h.MemoryUsed()) / (1 << 20);
      const std::size_t kept = h.UndoCount();
      while (k < 20000 && h.UndoCount() == static_cast<std::size_t>(k)) stroke(k++);
      const std::size_t capacity = h.UndoCount() == static_cast<std::size_t>(k) ? 0 : h.UndoCount();
      state.counters["history_MB"] = used;
      state.counters["changes_kept"] = static_cast<double>(kept);
      state.counters["capacity"] = static_cast<double>(capacity);
      std::printf("history of 1000 full-screen strokes at 3840x2160: %.1f MB in %zu changes kept (cap %.0f MB), "
                  "plus the layer's copy %.1f MB; the cap holds %zu such strokes\n",
                  used, kept, static_cast<double>(h.MemoryCap()) / (1 << 20),
                  static_cast<double>(h.BaseBytes()) / (1 << 20), capacity);
    }
  })->Iterations(1)->Unit(benchmark::kMillisecond);
}
