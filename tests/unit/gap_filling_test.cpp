#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "form_fixture.h"

namespace {

std::vector<TPoint> Points(const TFillList& fill) {
  return {fill.fillPoint.begin(), fill.fillPoint.begin() + fill.FillPointCount};
}

struct SegmentCase {
  const char* name;
  long double step;
  TPoint a, b;
  std::vector<TPoint> expected;
};

}  // namespace

class GapFillingTest : public FormTest {
 protected:
  void SetUp() override { Start(320, 240); }
};

TEST_F(GapFillingTest, SegmentsGetPointsOneStepApartFromTheirStart) {
  const SegmentCase cases[] = {
      {"diagonal", 3, {100, 100}, {110, 104}, {{103, 101}, {106, 102}, {108, 103}}},
      {"zero length", 3, {110, 104}, {110, 104}, {}},
      {"exact multiple lands on the end", 3, {110, 104}, {101, 104}, {{107, 104}, {104, 104}, {101, 104}}},
      {"eraser step 6", 6, {200, 50}, {200, 80}, {{200, 56}, {200, 62}, {200, 68}, {200, 74}, {200, 80}}},
      {"pen step 2", 2, {0, 0}, {3, 4}, {{1, 2}, {2, 3}}},
      {"shorter than the step", 6, {0, 0}, {3, 4}, {}},
      {"twelve with step six", 6, {10, 10}, {22, 10}, {{16, 10}, {22, 10}}},
  };
  for (const SegmentCase& c : cases) {
    TFillList fill;
    fill.step = c.step;
    form->FillSegment(fill, c.a, c.b);
    EXPECT_EQ(Points(fill), c.expected) << c.name;
  }
}

TEST_F(GapFillingTest, StepFollowsToolAndWidth) {
  const int pen_steps[] = {2, 3, 4, 5, 6};
  const int eraser_steps[] = {2, 2, 4, 6, 7};  // a third of the radius, at least 2
  for (int i = 0; i < 5; ++i) {
    form->Pindex = i;
    form->Eindex = i;
    form->btnPenClick(form.get());
    EXPECT_EQ(form->FillStep(), pen_steps[i]) << "pen index " << i;
    form->btnclrClick(form.get());
    EXPECT_EQ(form->FillStep(), eraser_steps[i]) << "eraser index " << i;
  }
}

// A record with a repeated point and a turn back, with the pen at width index 1: the
// display gets the six fill dots first, the ink layer afterwards.
TEST_F(GapFillingTest, FillDotsGoOnTheDisplayBeforeTheInkLayer) {
  PickSwatch(8);
  Press(100, 100);
  Move(110, 104);
  Move(110, 104);
  Move(101, 104);
  std::vector<char> order;
  display().Canvas().OnChange = [&](const TCanvasRect&) { order.push_back('d'); };
  ink().Canvas().OnChange = [&](const TCanvasRect&) { order.push_back('i'); };
  form->FillStroke();
  const std::string seen(order.begin(), order.end());
  const std::size_t last_display = seen.rfind('d');
  const std::size_t first_ink = seen.find('i');
  ASSERT_NE(last_display, std::string::npos);
  ASSERT_NE(first_ink, std::string::npos);
  EXPECT_LT(last_display, first_ink) << seen;
}

TEST_F(GapFillingTest, FastHalfToneStrokeHasNoGapsAfterRelease) {
  PickSwatch(10);
  Press(20, 100);
  Move(120, 100);  // one long jump: two dots and a gap until the release
  EXPECT_EQ(ink().Pixel(70, 100), KeyColor);
  Release(120, 100);
  for (int x = 20; x <= 120; x += 2) EXPECT_EQ(ink().Pixel(x, 100), clLime) << x;
  ExpectDisplayComposed();
}

TEST_F(GapFillingTest, SolidStrokeIsNeverFilled) {
  Press(20, 100);
  Move(120, 100);
  TBitmap before;
  before.Assign(ink());
  Release(120, 100);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ink().Pixel(x, y), before.Pixel(x, y));
}

TEST_F(GapFillingTest, FastEraserStrokeErasesTheWholePath) {
  form->btnclrClick(form.get());
  ink().Canvas().Brush.SetColor(clRed);
  ink().Canvas().FillRect({0, 0, 320, 240});
  Press(30, 100);
  Move(200, 100);
  EXPECT_EQ(ink().Pixel(120, 100), clRed);  // a gap while the button is held
  Release(200, 100);
  for (int x = 30 - 18; x < 200 + 18; ++x) ASSERT_EQ(ink().Pixel(x, 100), KeyColor) << x;
  EXPECT_EQ(ink().Pixel(30 - 19, 100), clRed);
  ExpectDisplayComposed();
}

// Strokes far longer than the point record: the release must leave exactly what the
// same stroke leaves when cut into strokes that each fit the record (the union of the
// dots, or of the erased squares, along every segment).
class LongStrokeTest : public GapFillingTest {
 protected:
  static constexpr int kMoves = 30000;

  static TPoint PathPoint(int i) {
    // A Lissajous figure with jumps of several pixels, so that every segment has gaps.
    const double t = i * 0.0125;
    return {static_cast<int>(160 + 150 * std::sin(3 * t)), static_cast<int>(120 + 110 * std::sin(4 * t + 0.5))};
  }

  void DrawPath(int first, int last) {
    Press(PathPoint(first).X, PathPoint(first).Y);
    for (int i = first + 1; i <= last; ++i) Move(PathPoint(i).X, PathPoint(i).Y);
    Release(PathPoint(last).X, PathPoint(last).Y);
  }

  void PrepareInk() {
    ink().Canvas().Brush.SetColor(clRed);
    ink().Canvas().FillRect({0, 0, 320, 240});
    form->MakeBitmapImage();
  }

  void ExpectSameAsShortStrokes(bool eraser) {
    DrawPath(0, kMoves);
    TBitmap one_stroke;
    one_stroke.Assign(ink());

    if (eraser) PrepareInk(); else { form->btnclrDblClick(form.get()); desktop.now += 1000; }
    for (int first = 0; first < kMoves; first += 5000) DrawPath(first, std::min(first + 5000, kMoves));

    int differing = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) differing += ink().Pixel(x, y) != one_stroke.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    ExpectDisplayComposed();
  }
};

TEST_F(LongStrokeTest, HalfToneStrokePastTheRecordLeavesTheSamePixels) {
  PickSwatch(11);
  PickWidth(0);  // the smallest dot leaves the most gaps to fill
  ExpectSameAsShortStrokes(false);
  EXPECT_GT(CountInk(ink(), clYellow), 1000);
}

TEST_F(LongStrokeTest, EraserStrokePastTheRecordLeavesTheSamePixels) {
  form->btnclrClick(form.get());
  PickWidth(0);
  PrepareInk();
  ExpectSameAsShortStrokes(true);
  EXPECT_GT(CountInk(ink(), KeyColor), 1000);
  EXPECT_GT(CountInk(ink(), clRed), 1000);
}
