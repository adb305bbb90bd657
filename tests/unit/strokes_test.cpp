#include <gtest/gtest.h>

#include <climits>

#include "form_fixture.h"

class StrokeTest : public FormTest {
 protected:
  // Pen and eraser of radius 3 (each list pick sets the width of the tool in use); pen mode.
  void SmallTools() {
    form->btnclrClick(form.get());
    PickWidth(0);
    form->btnPenClick(form.get());
    PickWidth(0);
  }
  // Ink of one colour over the whole layer, and the display composed from it.
  void InkEverywhere(TColor c) {
    ink().Canvas().Brush.SetColor(c);
    ink().Canvas().FillRect({0, 0, ink().Width(), ink().Height()});
    form->MakeBitmapImage();
  }
};

TEST_F(StrokeTest, ToolSizesFollowTheWidthIndex) {
  const int pen[] = {3, 4, 6, 7, 9};
  const int eraser[] = {3, 8, 13, 18, 23};
  for (int i = 0; i < 5; ++i) {
    form->Pindex = i;
    form->Eindex = i;
    EXPECT_EQ(form->PenRadius(), pen[i]);
    EXPECT_EQ(form->EraserRadius(), eraser[i]);
  }
}

// A click with the solid pen leaves a filled disc of diameter 2 * PenRadius centred on
// the point: columns x - R .. x + R - 1.
TEST_F(StrokeTest, SolidClickLeavesAFilledDiscOnBothSurfaces) {
  Click(30, 20);  // blue, PenRadius 4
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  for (int y = 0; y < ink().Height(); ++y)
    for (int x = 0; x < ink().Width(); ++x) {
      if (ink().Pixel(x, y) == KeyColor) continue;
      ASSERT_EQ(ink().Pixel(x, y), clBlue);
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  EXPECT_EQ(left, 26);
  EXPECT_EQ(right, 33);
  EXPECT_EQ(top, 16);
  EXPECT_EQ(bottom, 23);
  for (int y = 17; y <= 22; ++y)  // the middle is solid
    for (int x = 27; x <= 32; ++x) EXPECT_EQ(ink().Pixel(x, y), clBlue) << x << "," << y;
  ExpectDisplayComposed();
}

TEST_F(StrokeTest, SolidStrokeDrawsAWideLineThatShowsBeforeTheRelease) {
  Press(10, 20);
  Move(50, 20);
  // Width 8 centred on row 20: rows 16..23 at the middle of the line, on both surfaces.
  for (int y = 16; y <= 23; ++y) {
    EXPECT_EQ(ink().Pixel(30, y), clBlue) << y;
    EXPECT_EQ(display().Pixel(30, y), clBlue) << y;
  }
  EXPECT_EQ(ink().Pixel(30, 15), KeyColor);
  EXPECT_EQ(ink().Pixel(30, 24), KeyColor);
  Release(50, 20);
  ExpectDisplayComposed();
  EXPECT_EQ(form->PlotPointCount, 2);  // the release point is not recorded
}

TEST_F(StrokeTest, EraserClickErasesOnlyAtTheReleaseAndTheFrameGoes) {
  form->btnclrClick(form.get());
  InkEverywhere(clRed);
  Press(30, 20);  // EraserRadius 18: square 12..47 x 2..37
  EXPECT_EQ(display().Pixel(12, 2), clBlack);   // outer ring
  EXPECT_EQ(display().Pixel(13, 3), clWhite);   // inner ring
  EXPECT_EQ(display().Pixel(30, 20), clRed);    // inside untouched
  EXPECT_EQ(ink().Pixel(30, 20), clRed);        // nothing erased yet
  const int refreshes = desktop.refreshes;
  Release(30, 20);
  EXPECT_EQ(desktop.refreshes, refreshes + 1);  // repainted at once
  EXPECT_EQ(ink().Pixel(12, 2), KeyColor);
  EXPECT_EQ(ink().Pixel(47, 37), KeyColor);
  EXPECT_EQ(ink().Pixel(11, 2), clRed);
  EXPECT_EQ(ink().Pixel(48, 37), clRed);
  EXPECT_EQ(ink().Pixel(30, 38), clRed);
  ExpectDisplayComposed();
}

struct GuardCase {
  std::uint32_t clear_at;
  std::uint32_t press_at;
  bool draws;
};

// The tick counts are unsigned 32-bit: the guard holds across the counter's wrap.
TEST_F(StrokeTest, PressSoonAfterAClearDrawsNoDot) {
  const GuardCase cases[] = {
      {1000, 1000, false},         {1000, 1199, false},     {1000, 1200, true},
      {0xFFFFFFFAu, 50, false},    {0xFFFFFFFAu, 194, true}, {0xFFFFFF00u, 0xFFFFFFC7u, false},
      {0, 5000, true},
  };
  for (const GuardCase& c : cases) {
    desktop.now = c.clear_at;
    form->btnclrDblClick(form.get());
    EXPECT_EQ(form->ClrTime, c.clear_at);
    desktop.now = c.press_at;
    Press(30, 20);
    EXPECT_TRUE(form->LBtnDwn);
    EXPECT_EQ(ink().Pixel(30, 20), c.draws ? clBlue : KeyColor) << c.clear_at << " -> " << c.press_at;
    EXPECT_EQ(form->PlotPointCount, c.draws ? 1 : 0);
    Release(30, 20);
  }
}

TEST_F(StrokeTest, DoubleClickClearsTheInkAndLeavesNoDot) {
  Click(10, 10);
  PickSwatch(9);
  Click(40, 30);
  DoubleClick(20, 20);
  EXPECT_EQ(CountInk(ink(), KeyColor), 64 * 48);
  ExpectDisplayComposed();
}

TEST_F(StrokeTest, DoubleClickInBrowseModeClearsNothing) {
  Click(10, 10);
  form->bbTransClick(form.get());
  DoubleClick(10, 10);
  EXPECT_EQ(ink().Pixel(10, 10), clBlue);
}

TEST_F(StrokeTest, StrokeAfterGuardedPressStartsAtTheFirstMove) {
  PickSwatch(8);  // half-tone: the first move point is the record's first point
  desktop.now = 5000;
  form->btnclrDblClick(form.get());
  Press(10, 10);
  Move(20, 10);
  EXPECT_EQ(form->PlotPointCount, 1);
  EXPECT_EQ(form->plotPoint[0], (TPoint{20, 10}));
  EXPECT_EQ(ink().Pixel(10, 10), KeyColor);
  EXPECT_EQ(ink().Pixel(20, 10), clBlue);
}

TEST_F(StrokeTest, RightClickSwapsToolAndEmptiesTheRecord) {
  Press(5, 5);
  Move(9, 9);
  Release(9, 9);
  ASSERT_EQ(form->PlotPointCount, 2);
  Click(20, 20, mbRight);
  EXPECT_EQ(form->PlotPointCount, 0);
  EXPECT_TRUE(form->IsEraserMode());
  Click(20, 20, mbRight);
  EXPECT_TRUE(form->IsPenMode());
}

TEST_F(StrokeTest, PressOfAnotherButtonEndsTheStrokeWithoutItsLastErasure) {
  form->btnclrClick(form.get());
  ink().Canvas().Brush.SetColor(clRed);
  ink().Canvas().FillRect({0, 0, 64, 48});
  Press(20, 20);
  Move(40, 20);  // erases under the frame at the press
  Press(40, 20, mbRight);
  EXPECT_FALSE(form->LBtnDwn);
  Release(40, 20, mbLeft);  // no stroke any more: no SwapTool for a left release
  EXPECT_TRUE(form->IsEraserMode());
  EXPECT_EQ(ink().Pixel(20, 20), KeyColor);
  EXPECT_EQ(ink().Pixel(40, 20), clRed);  // the square under the last frame stays
  ExpectDisplayComposed();                // and the frame is gone from the display
  EXPECT_NE(display().Pixel(40 - 18, 20), clBlack);
}

TEST_F(StrokeTest, RightReleaseDuringAStrokeChangesNoMode) {
  Press(20, 20);
  Release(20, 20, mbRight);
  EXPECT_TRUE(form->IsPenMode());
  EXPECT_FALSE(form->LBtnDwn);
}

TEST_F(StrokeTest, BrowseModeMovesDrawAndRecordNothingButReleasesCompose) {
  form->bbTransClick(form.get());
  Press(20, 20);
  Move(30, 30);
  EXPECT_EQ(form->PlotPointCount, 0);
  display().SetPixel(0, 0, clRed);  // a stale display pixel is recomposed by the release
  Release(30, 30);
  EXPECT_EQ(CountInk(ink(), KeyColor), 64 * 48);
  EXPECT_EQ(display().Pixel(0, 0), KeyColor);
}

// The left button pressed elsewhere (on another monitor's desktop) and carried onto the
// picture: its moves say the button is held, yet the picture never had the press.
TEST_F(StrokeTest, HeldButtonMovesWithoutAPressOnThePictureDrawNothing) {
  SmallTools();
  InkEverywhere(clRed);
  for (bool eraser : {false, true}) {
    SCOPED_TRACE(eraser ? "eraser" : "pen");
    if (eraser) form->btnclrClick(form.get());
    Click(10, 10);  // a stroke before, ended: its release leaves no stroke in progress
    InkEverywhere(clRed);
    for (int x = 0; x <= 60; x += 5) form->Image1.MouseMove(ssLeft, x, 30);
    EXPECT_FALSE(form->LBtnDwn);
    EXPECT_EQ(CountInk(display(), clRed), 64 * 48) << "drawn on the display";
    form->Image1.MouseUp(mbLeft, 0, 60, 30);
    EXPECT_EQ(CountInk(ink(), clRed), 64 * 48) << "inked or erased";
    EXPECT_EQ(form->PlotPointCount, 1) << "recorded";  // the click's press point alone
    ExpectDisplayComposed();
  }
}

TEST_F(StrokeTest, ModeIsReadAtEveryEventOfAStroke) {
  SmallTools();
  InkEverywhere(clRed);
  Press(10, 30);                  // a pen press: a dot
  form->btnclrClick(form.get());  // the hot key or a toolbar click during the stroke
  Move(50, 30);
  Release(50, 30);
  // The eraser release fills with erasures along everything recorded and erases its frame.
  for (int x = 10; x <= 50; ++x) EXPECT_EQ(ink().Pixel(x, 30), KeyColor) << x;
  EXPECT_EQ(ink().Pixel(30, 20), clRed);  // beyond the eraser's reach of the path
  ExpectDisplayComposed();
}

// A tool taken up during a stroke starts where the stroke is: nothing of an earlier stroke's
// eraser frame or pen line carries over into it.
class ToolTakenUpDuringAStroke : public StrokeTest {
 protected:
  void SetUp() override {
    StrokeTest::SetUp();
    SmallTools();
  }
  // An earlier pen stroke that ends at (60, 5), and an earlier eraser click at (55, 40).
  void EarlierStrokes() {
    form->btnclrClick(form.get());
    Click(55, 40);
    form->btnPenClick(form.get());
    Press(50, 5);
    Move(60, 5);
    Release(60, 5);
  }
  // No ink between the earlier pen stroke's end and this stroke: a line from (60, 5) to
  // (30, 30) would cross (45, 17).
  void ExpectNoLineFromTheEarlierStroke() {
    EXPECT_EQ(ink().Pixel(45, 17), KeyColor);
    EXPECT_EQ(ink().Pixel(30, 25), KeyColor);
  }
};

TEST_F(ToolTakenUpDuringAStroke, EraserDoesNotEraseUnderAnEarlierStrokesFrame) {
  EarlierStrokes();
  InkEverywhere(clRed);
  Press(10, 30);  // pen
  form->btnclrClick(form.get());
  Move(30, 30);
  EXPECT_EQ(ink().Pixel(55, 40), clRed) << "erased under the earlier click's frame";
  Release(30, 30);
  EXPECT_EQ(ink().Pixel(55, 40), clRed);
  EXPECT_EQ(ink().Pixel(20, 30), KeyColor);  // the stroke's own path is erased
  ExpectDisplayComposed();
}

TEST_F(ToolTakenUpDuringAStroke, PenBackAfterTheEraserDrawsNoLineFromWhereItLastDrew) {
  Press(10, 10);
  Move(30, 10);
  form->btnclrClick(form.get());
  Move(40, 40);  // the eraser acts
  form->btnPenClick(form.get());
  Move(55, 40);
  Move(60, 40);
  // A line from (30, 10) to (55, 40) would cross (42, 25).
  EXPECT_EQ(ink().Pixel(42, 25), KeyColor);
  EXPECT_EQ(ink().Pixel(58, 40), form->PColor);
  Release(60, 40);
  EXPECT_EQ(ink().Pixel(42, 25), KeyColor);
  ExpectDisplayComposed();
}

// The pen's release fills a half-tone stroke's gaps with the swatch in use, also when the
// pen was taken up right before the release and never drew in the stroke.
TEST_F(ToolTakenUpDuringAStroke, PenReleaseAfterTheEraserFillsWithTheSwatchInUse) {
  Press(50, 5);
  Move(60, 5);  // a solid blue stroke leaves the canvases set for it
  Release(60, 5);
  PickSwatch(9);  // half-tone aqua
  form->btnclrClick(form.get());
  Press(10, 30);
  Move(50, 30);
  form->btnPenClick(form.get());
  Release(50, 30);
  int aqua = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      const TColor c = ink().Pixel(x, y);
      ASSERT_TRUE(c == KeyColor || c == clAqua) << x << "," << y << " holds " << c;
      if (c == clAqua) {
        ++aqua;
        EXPECT_EQ((x + y) % 2, 0) << x << "," << y << ": a half-tone dot covers every other pixel";
      }
    }
  EXPECT_GT(aqua, 0);
  ExpectDisplayComposed();
}

struct PenTakenUpCase {
  const char* name;
  void (*start)(TForm1& form);  // the press and what follows it
};
void PrintTo(const PenTakenUpCase& c, std::ostream* os) { *os << c.name; }

class PenTakenUp : public ToolTakenUpDuringAStroke, public ::testing::WithParamInterface<PenTakenUpCase> {};

TEST_P(PenTakenUp, LineStartsAtTheFirstPenMove) {
  EarlierStrokes();
  form->btnclrDblClick(form.get());  // a clean layer: only this stroke's ink counts
  desktop.now += 1000;
  GetParam().start(*form);
  Move(30, 30);
  Move(50, 30);
  EXPECT_EQ(ink().Pixel(40, 30), form->PColor);
  ExpectNoLineFromTheEarlierStroke();
  EXPECT_EQ(ink().Pixel(20, 30), KeyColor) << "joined to the press made with another tool";
  Release(50, 30);
  ExpectNoLineFromTheEarlierStroke();
  ExpectDisplayComposed();
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, PenTakenUp,
    ::testing::Values(
        PenTakenUpCase{"AfterAnEraserPress",
                       [](TForm1& f) {
                         f.btnclrClick(&f);
                         f.Image1.MouseDown(mbLeft, 0, 10, 30);
                         f.btnPenClick(&f);
                       }},
        PenTakenUpCase{"AfterABrowsePress",
                       [](TForm1& f) {
                         f.bbTransClick(&f);
                         f.Image1.MouseDown(mbLeft, 0, 10, 30);
                         f.WMHotKey({WM_HOTKEY, kHotKeyId, 0});  // browse -> pen
                       }},
        PenTakenUpCase{"AfterAPressRightAfterAClear",
                       [](TForm1& f) {
                         f.btnclrDblClick(&f);  // the toolbar's clear: the next press draws nothing
                         f.Image1.MouseDown(mbLeft, 0, 10, 30);
                       }}),
    [](const ::testing::TestParamInfo<PenTakenUpCase>& info) { return info.param.name; });

// A press right after a clear draws no dot. A solid line dragged from it starts at the pen's
// last position when that is where the double click's own first click drew, beside the press;
// when it is where an earlier stroke ended, anywhere (after the toolbar's clear), the line
// starts at the first move instead.
struct GuardedDragCase {
  const char* name;
  void (*clear_and_press)(TForm1& form);  // (10, 30) pressed last, under the click guard
  bool joined_to_the_press;
};
void PrintTo(const GuardedDragCase& c, std::ostream* os) { *os << c.name; }

class DragAfterAClear : public ToolTakenUpDuringAStroke,
                        public ::testing::WithParamInterface<GuardedDragCase> {};

TEST_P(DragAfterAClear, LineStartsBesideThePressOnlyAfterADoubleClickThere) {
  EarlierStrokes();  // the pen last drew at (60, 5)
  desktop.now += 1000;
  GetParam().clear_and_press(*form);
  EXPECT_EQ(CountInk(ink(), KeyColor), 64 * 48) << "the press under the guard drew";
  Move(30, 30);
  Move(50, 30);
  // Width 6 on row 30: rows 27..32 from the line's start to (50, 30).
  for (int y = 27; y <= 32; ++y) EXPECT_EQ(ink().Pixel(40, y), form->PColor) << y;
  const TColor start = GetParam().joined_to_the_press ? form->PColor : KeyColor;
  for (int x : {9, 10, 20, 26}) EXPECT_EQ(ink().Pixel(x, 30), start) << x;
  EXPECT_EQ(ink().Pixel(6, 30), KeyColor) << "the line's round end reaches 3 pixels left of its start at most";
  ExpectNoLineFromTheEarlierStroke();
  Release(50, 30);
  ExpectNoLineFromTheEarlierStroke();
  ExpectDisplayComposed();
}

// A double click at (10, 30) as the picture gets it: a click, then the double click and
// its second press.
void FirstClick(TForm1& f) {
  f.Image1.MouseDown(mbLeft, 0, 10, 30);
  f.Image1.MouseUp(mbLeft, 0, 10, 30);
}
void DoubleClickPress(TForm1& f) {
  f.Image1.DblClick();
  f.Image1.MouseDown(mbLeft, ssDouble, 10, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, DragAfterAClear,
    ::testing::Values(
        GuardedDragCase{"SecondPressOfADoubleClick",
                        [](TForm1& f) {
                          FirstClick(f);
                          DoubleClickPress(f);
                        },
                        true},
        GuardedDragCase{"ThirdPressOfATripleClick",
                        [](TForm1& f) {
                          FirstClick(f);
                          DoubleClickPress(f);
                          f.Image1.MouseUp(mbLeft, 0, 10, 30);
                          f.Image1.MouseDown(mbLeft, 0, 10, 30);
                        },
                        true},
        GuardedDragCase{"PressAfterTheToolbarsClear",
                        [](TForm1& f) {
                          f.btnclrDblClick(&f);
                          f.Image1.MouseDown(mbLeft, 0, 10, 30);
                        },
                        false},
        // Its first click falls under the guard of the toolbar's clear and draws nothing: the
        // pen last drew where the earlier stroke ended.
        GuardedDragCase{"DoubleClickRightAfterTheToolbarsClear",
                        [](TForm1& f) {
                          f.btnclrDblClick(&f);
                          FirstClick(f);
                          DoubleClickPress(f);
                        },
                        false},
        // The eraser's first click leaves the pen where the earlier stroke ended.
        GuardedDragCase{"DoubleClickWhoseFirstClickErased",
                        [](TForm1& f) {
                          f.btnclrClick(&f);
                          FirstClick(f);
                          f.btnPenClick(&f);  // the hot key or the toolbar between the clicks
                          DoubleClickPress(f);
                        },
                        false}),
    [](const ::testing::TestParamInfo<GuardedDragCase>& info) { return info.param.name; });

TEST_F(StrokeTest, CanvasesAreRestoredAfterEveryRelease) {
  PickSwatch(12);
  Click(20, 20);
  for (TCanvas* c : {&display().Canvas(), &ink().Canvas()}) {
    EXPECT_EQ(c->Pen.Mode, pmCopy);
    EXPECT_FALSE(c->Brush.HasPattern());
    EXPECT_EQ(c->Brush.Style(), bsSolid);
    EXPECT_EQ(c->Brush.Color(), clWhite);
  }
}

// Positions at the ends of the 32-bit range come through the pointer capture; drawing
// there is clipped and must not overflow or touch memory outside the surfaces.
TEST_F(StrokeTest, ExtremePositionsAreClippedForEveryTool) {
  const TPoint far[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {-5, 47}, {70000, -70000}};
  for (int swatch : {0, 8}) {
    PickSwatch(swatch);
    Press(far[0].X, far[0].Y);
    for (const TPoint& p : far) Move(p.X, p.Y);
    Release(INT_MAX, INT_MIN);
  }
  form->btnclrClick(form.get());
  Press(INT_MAX, 0);
  for (const TPoint& p : far) Move(p.X, p.Y);
  Release(0, 0);
  ExpectDisplayComposed();
}
