#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "canvas_test_helpers.h"

using namespace canvas_test;

namespace {

constexpr TCoord kLo = std::int64_t{INT32_MIN} - 5000;
constexpr TCoord kHi = std::int64_t{INT32_MAX} + 5000;

// Every drawing operation, run with coordinates from kValues. A write past the surface's
// pixels is caught by the sanitizer build of these tests; here every change the canvas
// reports must lie on the surface, and a shape wholly beyond it must leave every pixel as
// it was.
struct Op {
  const char* name;
  std::function<void(TCanvas&, TCoord, TCoord, TCoord, TCoord)> run;
  bool reaches_far = false;  // a pen two billion pixels wide reaches the surface from anywhere
};

// A red source: copied onto the white surface it shows wherever it lands.
const TBitmap& Source() {
  static TBitmap source(5, 4);
  static const bool painted = [] {
    source.Canvas().Brush.SetColor(clRed);
    source.Canvas().FillRect({0, 0, 5, 4});
    return true;
  }();
  (void)painted;
  return source;
}

std::vector<Op> AllOps() {
  return {
      {"LineTo thin", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = 1; c.MoveTo(a, b); c.LineTo(x, y); }},
      {"LineTo wide", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = 18; c.MoveTo(a, b); c.LineTo(x, y); }},
      {"LineTo huge pen", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = INT32_MAX; c.MoveTo(a, b); c.LineTo(x, y); }, true},
      {"Ellipse", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Ellipse(a, b, x, y); }},
      {"Ellipse huge pen", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = INT32_MAX; c.Ellipse(a, b, x, y); }, true},
      {"Rectangle huge pen", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = INT32_MAX; c.Rectangle(a, b, x, y); }, true},
      {"Ellipse wide pen", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = 7; c.Ellipse(a, b, x, y); }},
      {"Rectangle", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Rectangle(a, b, x, y); }},
      {"Rectangle wide pen", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.Pen.Width = 18; c.Rectangle(a, b, x, y); }},
      {"FillRect", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.FillRect({a, b, x, y}); }},
      {"FrameRect", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.FrameRect({a, b, x, y}); }},
      {"SetPixels", [](TCanvas& c, TCoord a, TCoord b, TCoord, TCoord) { c.SetPixels(a, b, clRed); }},
      {"Draw", [](TCanvas& c, TCoord a, TCoord b, TCoord, TCoord) { c.Draw(a, b, Source()); }},
      {"DrawLayers", [](TCanvas& c, TCoord a, TCoord b, TCoord, TCoord) { c.DrawLayers(a, b, Source(), Source()); }},
      {"StretchDraw", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.StretchDraw({a, b, x, y}, Source()); }},
      {"BitBlt", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.BitBlt(a, b, x, y, Source(), x, b); }},
      {"BitBlt self", [](TCanvas& c, TCoord a, TCoord b, TCoord x, TCoord y) { c.BitBlt(a, b, x, y, c.Bitmap(), y, a); }},
  };
}

const TCoord kValues[] = {kLo, kHi, INT64_MIN, INT64_MAX, -1, 0, 3, 9, 10, -4000};

// Every operation with every mix of extreme and ordinary coordinates: nothing outside the
// surface is touched (the sanitizer build checks the memory), and every change it reports
// lies on the surface.
TEST(Bounds, MustNotWritePastTheSurfaceAtExtremeCoordinates) {
  TBitmap pattern(3, 3);
  for (const Op& op : AllOps()) {
    TBitmap b(10, 8);
    TCanvas& cv = b.Canvas();
    cv.Brush.SetBitmap(&pattern);
    cv.OnChange = [&](const TCanvasRect& r) {
      EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 10 && r.Bottom <= 8 && r.Left < r.Right && r.Top < r.Bottom)
          << op.name << " reported " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    };
    for (TCoord a : kValues)
      for (TCoord c : kValues) {
        op.run(cv, a, kLo, c, kHi);
        op.run(cv, kHi, a, kLo, c);
        op.run(cv, a, c, a, c);
      }
  }
}

// Shapes that lie wholly outside the surface, however far, leave it untouched.
TEST(Bounds, ShapesBeyondTheSurfaceChangeNothing) {
  for (const Op& op : AllOps()) {
    if (op.reaches_far) continue;
    TBitmap b(10, 8);
    TCanvas& cv = b.Canvas();
    int changes = 0;
    cv.OnChange = [&](const TCanvasRect&) { ++changes; };
    op.run(cv, kLo, kLo, kLo + 900, kLo + 900);
    op.run(cv, kHi, -3, kHi + 50, 5);
    op.run(cv, 20, 30, kHi, kHi);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(b.Pixel(x, y), clWhite) << op.name;
    EXPECT_EQ(changes, 0) << op.name;
  }
}

// A wide line from far outside to far outside through the surface draws the band it
// would draw if it were short.
TEST(Bounds, FarLineThroughTheSurfaceDrawsItsBand) {
  TBitmap b(12, 12);
  TCanvas& cv = b.Canvas();
  cv.Pen.Width = 4;
  cv.MoveTo(kLo, 6);
  cv.LineTo(kHi, 6);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(b.Pixel(x, y) == clBlack, y >= 4 && y < 8) << x << "," << y;
}

#ifndef NDEBUG
// Rows and pixels are reached without clipping only where the caller has clipped; a debug
// build stops at the first access beyond the surface instead of writing past it.
TEST(BoundsDeathTest, RowOrPixelBeyondTheSurfaceStopsADebugBuild) {
  TBitmap b(4, 3);
  const TBitmap& read = b;
  EXPECT_DEATH(b.ScanLine(3), "");
  EXPECT_DEATH(b.ScanLine(-1), "");
  EXPECT_DEATH(read.ScanLine(3), "");
  EXPECT_DEATH(b.SetPixel(4, 0, clRed), "");
  EXPECT_DEATH(b.SetPixel(0, 3, clRed), "");
  EXPECT_DEATH(b.SetPixel(-1, 1, clRed), "");
  EXPECT_DEATH(read.Pixel(0, -1), "");
  b.SetPixel(3, 2, clRed);
  EXPECT_EQ(read.Pixel(3, 2), clRed);
}
#endif

TEST(OnChange, ReportsTheClippedBoundsOfEachChange) {
  TBitmap b(20, 10), src(4, 4);
  TCanvas& cv = b.Canvas();
  std::vector<TCanvasRect> seen;
  cv.OnChange = [&](const TCanvasRect& r) { seen.push_back(r); };
  cv.MoveTo(-5, 2);  // reports nothing
  cv.LineTo(8, 2);
  cv.Pen.Width = 4;
  cv.MoveTo(10, 5);
  cv.LineTo(14, 5);  // caps of radius 2 around both ends
  cv.Ellipse(17, 8, 23, 14);  // the 4-pixel pen grows it by 2
  cv.BitBlt(-1, -1, 3, 3, src, 0, 0);
  cv.Pen.Style = psClear;
  cv.Brush.SetStyle(bsClear);
  cv.Ellipse(0, 0, 5, 5);  // draws nothing: reports nothing
  cv.SetPixels(19, 9, clRed);
  EXPECT_EQ(seen, (std::vector<TCanvasRect>{
                      {0, 2, 8, 3}, {8, 3, 16, 7}, {15, 6, 20, 10}, {0, 0, 2, 2}, {19, 9, 20, 10}}));
}

}  // namespace
