// The display's composition redoes only what changed since the last one, and reports only
// the pixels that really changed; whatever wrote the surfaces in between, the display must
// end up as the background with the ink over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas_test_helpers.h"
#include "form_fixture.h"

namespace {

using canvas_test::Paint;
using canvas_test::Picture;

// The display's expected pixels, computed independently.
std::vector<std::string> Composed(const TBitmap& below, const TBitmap& above) {
  TBitmap out;
  out.Assign(below);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x)
      if (!above.Transparent || above.Pixel(x, y) != above.TransparentColor) out.SetPixel(x, y, above.Pixel(x, y));
  return Picture(out);
}

std::vector<TCanvasRect> ComposeAndRecord(TBitmap& display, const TCanvasRect& area, const TBitmap& below,
                                          const TBitmap& above) {
  std::vector<TCanvasRect> reported;
  display.Canvas().OnChange = [&](const TCanvasRect& r) { reported.push_back(r); };
  display.Canvas().ComposeLayers(area, below, above);
  display.Canvas().OnChange = nullptr;
  return reported;
}

class ComposeLayersTest : public testing::Test {
 protected:
  void SetUp() override {
    // 40 columns: more than two of the comparison's blocks per row.
    Paint(below_, std::vector<std::string>(5, std::string(40, 'B')));
    Paint(above_, std::vector<std::string>(5, std::string(40, 'S')));
    above_.SetPixel(3, 1, clRed);
    above_.SetPixel(37, 1, clLime);
    above_.Transparent = true;
    above_.TransparentColor = clSilver;
    display_.SetSize(40, 5);
    display_.Canvas().ComposeLayers({0, 0, 40, 5}, below_, above_);
  }
  TBitmap below_, above_, display_;
};

TEST_F(ComposeLayersTest, ReportsExactlyTheBoundsOfThePixelsThatDiffer) {
  struct Case {
    std::vector<std::pair<int, int>> stale;  // display pixels turned wrong before composing
    TCanvasRect area;
    std::vector<TCanvasRect> reported;
  };
  const Case cases[] = {
      {{}, {0, 0, 40, 5}, {}},
      {{{20, 2}}, {0, 0, 40, 5}, {{20, 2, 21, 3}}},
      // Far apart on one row: first and last differing column, not the blocks around them.
      {{{1, 3}, {38, 3}}, {0, 0, 40, 5}, {{1, 3, 39, 4}}},
      // Rows apart: one report spanning both.
      {{{5, 0}, {17, 4}}, {0, 0, 40, 5}, {{5, 0, 18, 5}}},
      // Outside the area a stale pixel stays as it is and is not reported.
      {{{5, 0}, {30, 4}}, {0, 0, 20, 5}, {{5, 0, 6, 1}}},
      // An area reaching past the surface is clipped.
      {{{39, 4}}, {-100, -100, 1000, 1000}, {{39, 4, 40, 5}}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (auto [x, y] : c.stale) display_.SetPixel(x, y, clYellow);
    EXPECT_EQ(ComposeAndRecord(display_, c.area, below_, above_), c.reported);
    for (auto [x, y] : c.stale) {
      const bool inside = x >= c.area.Left && x < c.area.Right && y >= c.area.Top && y < c.area.Bottom;
      EXPECT_EQ(display_.Pixel(x, y) == clYellow, !inside) << x << "," << y;
    }
  }
}

TEST_F(ComposeLayersTest, LayersOfAnotherSizeComposeTheWholeSurface) {
  TBitmap small;
  Paint(small, {"RR", "RR"});
  EXPECT_EQ(ComposeAndRecord(display_, {0, 0, 1, 1}, small, above_), (std::vector<TCanvasRect>{{0, 0, 40, 5}}));
  EXPECT_EQ(display_.Pixel(1, 1), clRed) << "the smaller layer drawn at the origin";
  EXPECT_EQ(display_.Pixel(37, 1), clLime) << "the ink layer over it";
  EXPECT_EQ(display_.Pixel(30, 3), clBlue) << "outside the small layer the display keeps its pixels";
}

TEST(CanvasTracking, WritesBehindTheCanvasMustNotGoUnnoticed) {
  struct Case {
    const char* what;
    std::function<void(TBitmap&)> write;
    bool tracked;
  };
  const Case cases[] = {
      {"a canvas fill", [](TBitmap& b) { b.Canvas().FillRect({1, 1, 3, 2}); }, true},
      {"nothing at all", [](TBitmap&) {}, true},
      {"a pixel set directly", [](TBitmap& b) { b.SetPixel(0, 0, clRed); }, false},
      {"a row written directly", [](TBitmap& b) { b.ScanLine(2)[1] = ToPixel(clRed); }, false},
      {"a direct write, then a canvas fill",
       [](TBitmap& b) {
         b.SetPixel(0, 0, clRed);
         b.Canvas().FillRect({1, 1, 3, 2});
       },
       false},
      {"a resize", [](TBitmap& b) { b.SetSize(9, 9); }, false},
      {"another bitmap assigned", [](TBitmap& b) { b.Assign(TBitmap(8, 8)); }, false},
      {"pixels taken over", [](TBitmap& b) { TBitmap other(8, 8); b.TakeOver(other); }, false},
      {"a second canvas on the same bitmap", [](TBitmap& b) { TCanvas(b).FillRect({0, 0, 1, 1}); }, false},
  };
  for (const Case& c : cases) {
    TBitmap b(8, 8);
    b.Canvas().StartTracking();
    c.write(b);
    EXPECT_EQ(b.Canvas().TrackedAll(), c.tracked) << c.what;
  }
}

TEST(CanvasTracking, GathersTheBoundsOfEveryChangeSinceTheStart) {
  TBitmap b(20, 20);
  b.Canvas().FillRect({1, 1, 2, 2});
  b.Canvas().StartTracking();
  EXPECT_EQ(b.Canvas().TrackedChanges(), TCanvasRect{}) << "changes before the start are forgotten";
  b.Canvas().FillRect({3, 4, 5, 6});
  b.Canvas().SetPixels(10, 2, clRed);
  b.Canvas().FillRect({-5, 15, 2, 30});  // clipped to the surface
  EXPECT_EQ(b.Canvas().TrackedChanges(), (TCanvasRect{0, 2, 11, 20}));
  EXPECT_TRUE(b.Canvas().TrackedAll());
}

class IncrementalComposition : public FormTest {
 protected:
  // The form's own display against an independent composition of its layers.
  void ExpectComposed(const std::string& after) {
    ASSERT_EQ(Picture(display()), Composed(background(), ink())) << "after " << after;
  }
};

// Every way the surfaces change between compositions, in random order; after each
// composition the display must be exactly the background with the ink over it.
TEST_F(IncrementalComposition, DisplayIsTheLayersComposedWhateverChangedInBetween) {
  struct Step {
    const char* what;
    std::function<void(std::mt19937&)> run;
  };
  auto at = [](std::mt19937& r, int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  const std::vector<Step> steps = {
      {"ink drawn through its canvas",
       [&](std::mt19937& r) {
         ink().Canvas().Brush.SetColor(clRed);
         const int x = at(r, 64), y = at(r, 48);
         ink().Canvas().FillRect({x, y, x + at(r, 9), y + at(r, 9)});
       }},
      {"ink erased through its canvas",
       [&](std::mt19937& r) {
         ink().Canvas().Brush.SetColor(KeyColor);
         const int x = at(r, 64), y = at(r, 48);
         ink().Canvas().FillRect({x, y, x + at(r, 20), y + at(r, 20)});
       }},
      {"the display drawn on alone",
       [&](std::mt19937& r) {
         display().Canvas().Brush.SetColor(clYellow);
         display().Canvas().FrameRect({at(r, 64), at(r, 48), 40 + at(r, 24), 30 + at(r, 18)});
       }},
      {"a display pixel set directly", [&](std::mt19937& r) { display().SetPixel(at(r, 64), at(r, 48), clAqua); }},
      {"an ink pixel set directly", [&](std::mt19937& r) { ink().SetPixel(at(r, 64), at(r, 48), clFuchsia); }},
      {"a background pixel set directly",
       [&](std::mt19937& r) { background().SetPixel(at(r, 64), at(r, 48), clLime); }},
      {"a new snapshot", [&](std::mt19937& r) {
         desktop.PaintScreenPattern(r());
         form->GetDesktopImagesub();
       }},
      {"the ink's key turned off and on", [&](std::mt19937&) { ink().Transparent = !ink().Transparent; }},
      {"a pen stroke", [&](std::mt19937& r) {
         form->SetPenMode();
         Press(at(r, 64), at(r, 48));
         Move(at(r, 64), at(r, 48));
         Release(at(r, 64), at(r, 48));
       }},
      {"an eraser stroke", [&](std::mt19937& r) {
         form->SetEraserMode();
         Press(at(r, 64), at(r, 48));
         Move(at(r, 64), at(r, 48));
         Release(at(r, 64), at(r, 48));
       }},
  };
  std::mt19937 random(7);
  std::string history;
  for (int i = 0; i < 400; ++i) {
    const Step& step = steps[random() % steps.size()];
    history += std::string(step.what) + "; ";
    step.run(random);
    if (random() % 2) {
      form->MakeBitmapImage();
      ASSERT_NO_FATAL_FAILURE(ExpectComposed(history));
      history.clear();
    }
  }
}

// A pen stroke leaves the display composed already: its release must not repaint.
TEST_F(IncrementalComposition, ReleaseOfASolidStrokeReportsNoChange) {
  form->SetPenMode();
  Press(10, 10);
  Move(30, 20);
  std::vector<TCanvasRect> reported;
  display().Canvas().OnChange = [&](const TCanvasRect& r) { reported.push_back(r); };
  Release(30, 20);
  EXPECT_TRUE(reported.empty()) << reported.size() << " reports";
  ExpectDisplayComposed();
}

}  // namespace
