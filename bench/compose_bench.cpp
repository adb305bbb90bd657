/*
 * Times the form's full-screen composition against a plain loop over buffers of the same size.
 * Each pairing of screen size and ink share gets three benchmarks: MakeBitmapImage, DrawLayers
 * alone and a floor loop. They work on one shared scene, built by whichever runs first, and two
 * ratios set the form's times against the floor's.
 */
#include "compose_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"
#include "ratio_report.h"

namespace {

// A form after start-up with a screen of the given size and the given share of ink.
struct ComposeScene {
  ComposeScene(int width, int height, int ink_percent) {
    form = StartForm(desktop, width, height, 7);
    TBitmap& ink = *form->bmPen;
    // The fixed seed puts the same ink in every run, so timings stay comparable. With ink_percent
    // 1, only a remainder of 0 out of 0 to 99 turns red, about one pixel in a hundred.
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
      TPixel* row = ink.ScanLine(y);
      for (int x = 0; x < width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        row[x] = (seed >> 8) % 100 < static_cast<unsigned>(ink_percent) ? ToPixel(clRed) : ToPixel(KeyColor);
      }
    }
    const std::size_t n = static_cast<std::size_t>(width) * height;
    below.assign(form->bmBG->Bits(), form->bmBG->Bits() + n);
    above.assign(ink.Bits(), ink.Bits() + n);
    out.assign(n, 0);
  }
  // Declared before form, so it is destroyed after the form that was started on it.
  FakeDesktop desktop;
  std::unique_ptr<TForm1> form;
  std::vector<TPixel> below, above, out;  // the reference loop's buffers
};

// The reference holds only until a call with another key, which destroys the old scene before
// building the new one.
ComposeScene& Scene(int width, int height, int ink_percent) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<ComposeScene>> scenes;
  const auto key = std::make_tuple(width, height, ink_percent);
  auto it = scenes.find(key);
  if (it == scenes.end()) {
    scenes.clear();  // one screen-sized scene in memory at a time
    it = scenes.emplace(key, std::make_unique<ComposeScene>(width, height, ink_percent)).first;
  }
  return *it->second;
}

void SetBytes(benchmark::State& state, int width, int height) {
  // Three buffers of 4-byte pixels: 1920 x 1080 gives 24,883,200 bytes an iteration. The product
  // is taken in 64 bits, as 3840 x 2160 passes the int range at 22 iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 3 * 4);
}

}  // namespace

void RegisterComposeBenchmarks() {
  const std::pair<int, int> sizes[] = {{1920, 1080}, {3840, 2160}};
  for (auto [w, h] : sizes) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (int ink : {1, 50}) {
      const std::string tail = size + "/ink" + std::to_string(ink);
      const std::string form_name = "compose/MakeBitmapImage/" + tail;
      const std::string layers_name = "compose/DrawLayers/" + tail;
      const std::string floor_name = "compose/floor/" + tail;
      // Captures by value, since the lambda runs after these loop variables are gone. The scene is
      // fetched before the timed loop, so building it is not counted.
      benchmark::RegisterBenchmark(form_name.c_str(), [w, h, ink](benchmark::State& state) {
        ComposeScene& s = Scene(w, h, ink);
        for (auto _ : state) {
          s.form->MakeBitmapImage();
          benchmark::ClobberMemory();
        }
        SetBytes(state, w, h);
      });
      benchmark::RegisterBenchmark(layers_name.c_str(), [w, h, ink](benchmark::State& state) {
        ComposeScene& s = Scene(w, h, ink);
        TCanvas& display = s.form->Image1.Canvas();
        for (auto _ : state) {
          display.DrawLayers(0, 0, *s.form->bmBG, *s.form->bmPen);
          benchmark::ClobberMemory();
        }
        SetBytes(state, w, h);
      });
      // The memory floor: two screen-sized buffers read, one written, nothing else.
      benchmark::RegisterBenchmark(floor_name.c_str(), [w, h, ink](benchmark::State& state) {
        ComposeScene& s = Scene(w, h, ink);
        const std::size_t n = s.out.size();
        for (auto _ : state) {
          // The three vectors never overlap; __restrict says so, letting the compiler vectorise
          // without overlap checks.
          const TPixel* __restrict a = s.above.data();
          const TPixel* __restrict b = s.below.data();
          TPixel* __restrict o = s.out.data();
          for (std::size_t i = 0; i < n; ++i) o[i] = std::max(a[i], b[i]);
          benchmark::DoNotOptimize(o);
          benchmark::ClobberMemory();
        }
        SetBytes(state, w, h);
      });
      AddRatio("MakeBitmapImage " + tail + " / floor", form_name, floor_name, 1.3);
      AddRatio("DrawLayers " + tail + " / floor", layers_name, floor_name, 1.3);
    }
  }
}
