/*
 * Checks the toolbar of the form: dragging its panel, the cursor over it, and the entries its
 * width and colour lists draw. The fixture starts a fresh form for each test and feeds mouse
 * events straight to the panel's handlers, so positions and the drag flag can be read back after
 * each step. The preview tests wipe a list's own bitmap, have one entry drawn on it and compare
 * pixels. The mode buttons are clicked first where a preview depends on the mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "form_fixture.h"

class ToolbarTest : public FormTest {
 protected:
  void SetUp() override { Start(400, 300); }
  void PressPanel(int x, int y, TMouseButton b = mbLeft) { form->Panel1.MouseDown(b, 0, x, y); }
  void MovePanel(int x, int y) { form->Panel1.MouseMove(0, x, y); }
  // The release passes 0, 0 whatever the last move was; the drag test shows that these coordinates
  // do not shift the panel.
  void ReleasePanel(TMouseButton b = mbLeft) { form->Panel1.MouseUp(b, 0, 0, 0); }
  void PlacePanel(std::int64_t left, std::int64_t top) {
    form->Panel1.SetLeft(left);
    form->Panel1.SetTop(top);
  }

  // A white list surface to draw entries on.
  TBitmap& Surface(TComboBox& list) {
    // 60 x 30 is larger than the entries drawn, so paint that spills over an entry's edge shows
    // up. Calling this again wipes the previous entry.
    list.Surface.SetSize(60, 30);
    list.Canvas().Brush.SetColor(clWhite);
    list.Canvas().FillRect({0, 0, 60, 30});
    return list.Surface;
  }
};

TEST_F(ToolbarTest, DragKeepsTheGrabPointUnderThePointer) {
  PressPanel(10, 12);
  MovePanel(30, 25);  // panel coordinates before the move
  EXPECT_EQ(form->Panel1.Left(), 20);
  EXPECT_EQ(form->Panel1.Top(), 13);
  // Each move adds its distance from the grab point to the current position, as the coordinates
  // are relative to the panel: 20 + (5 - 10) = 15 and 13 + (2 - 12) = 3.
  MovePanel(5, 2);
  EXPECT_EQ(form->Panel1.Left(), 15);
  EXPECT_EQ(form->Panel1.Top(), 3);
  ReleasePanel();
  EXPECT_FALSE(form->Ldwn);
  MovePanel(100, 100);  // no drag any more
  EXPECT_EQ(form->Panel1.Left(), 15);
  EXPECT_EQ(form->Panel1.Top(), 3);
}

TEST_F(ToolbarTest, AnyButtonStartsAndEndsADrag) {
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
    PlacePanel(50, 50);
    PressPanel(0, 0, b);
    MovePanel(-80, -90);
    // During the drag the panel may leave the window: 50 - 80 = -30. Only the release clamps it.
    EXPECT_EQ(form->Panel1.Left(), -30);
    ReleasePanel(b);
    EXPECT_FALSE(form->Ldwn);
    EXPECT_EQ(form->Panel1.Left(), 0) << "pulled back inside at the release";
    EXPECT_EQ(form->Panel1.Top(), 0);
  }
}

TEST_F(ToolbarTest, EveryMoveOverThePanelShowsTheArrow) {
  Move(50, 50);
  ASSERT_EQ(desktop.cursor, crPen);
  MovePanel(3, 3);
  EXPECT_EQ(desktop.cursor, crDefault);
  // The second half repeats the check with another tool's cursor and with the panel held, so the
  // arrow must win during a drag too.
  form->btnclr.UserClick();
  Move(50, 50);
  ASSERT_EQ(desktop.cursor, crEraser);
  PressPanel(3, 3);
  MovePanel(4, 4);
  EXPECT_EQ(desktop.cursor, crDefault);
}

TEST_F(ToolbarTest, DroppedPanelIsPulledBackInsideTheWindow) {
  // The panel is 265 x 31, so in a 400 x 300 window the largest position is 400 - 265 = 135 and
  // 300 - 31 = 269. Both limits are tested exactly and one past.
  const struct {
    int client_w, client_h;
    std::int64_t left, top, want_left, want_top;
  } cases[] = {
      {400, 300, 10, 20, 10, 20},        {400, 300, -5, -7, 0, 0},
      {400, 300, 200, 100, 135, 100},    {400, 300, 500, 400, 135, 269},
      {400, 300, 10, 280, 10, 269},      {400, 300, -100000, 100000, 0, 269},
      {400, 300, 135, 269, 135, 269},    {400, 300, 136, 270, 135, 269},
      // A panel larger than the window ends at the right and bottom clamps.
      {64, 20, 10, 10, 64 - 265, 20 - 31}, {64, 20, -5, -5, 64 - 265, 20 - 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.client_w << "x" << c.client_h << " at " << c.left << "," << c.top);
    form->SetWidth(c.client_w);
    form->SetHeight(c.client_h);
    // Placed after the resize, so that the correction starts from exactly the position in the
    // table.
    PlacePanel(c.left, c.top);
    form->correctPanelposition();
    EXPECT_EQ(form->Panel1.Left(), c.want_left);
    EXPECT_EQ(form->Panel1.Top(), c.want_top);
  }
}

TEST_F(ToolbarTest, WidthPreviewInEraserModeIsAGreyBlockCutToTheEntry) {
  // Entry (0, 5)-(53, 25): midX 26, midY 15; block rows relative to the entry's top.
  const struct {
    // s is half the block's side. The middle is 10 rows below the entry's top, so s = 4 gives rows
    // 6 to 14, end excluded. From s = 10 the block is cut at 0 and 19, one row short of the
    // entry's height of 20.
    int index, s, top, bottom;
  } cases[] = {{0, 2, 8, 12}, {1, 4, 6, 14}, {2, 8, 2, 18}, {3, 10, 0, 19}, {4, 14, 0, 19}};
  form->btnclr.UserClick();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    TBitmap& s = Surface(form->cbWidth);
    form->cbWidth.DrawItem(c.index, Rect(0, 5, 53, 25), {});
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        const bool in_block = x >= 26 - c.s && x < 26 + c.s && y >= 5 + c.top && y < 5 + c.bottom;
        ASSERT_EQ(s.Pixel(x, y), in_block ? clGray : clWhite) << x << "," << y;
      }
  }
}

TEST_F(ToolbarTest, WidthPreviewInPenModeIsABlackLineOfTheIndexWidth) {
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    const int width = index * 3 + 3;
    TBitmap& s = Surface(form->cbWidth);
    form->cbWidth.DrawItem(index, Rect(0, 5, 53, 25), {});
    EXPECT_EQ(form->cbWidth.Canvas().Pen.Width, width);
    // Across the line at the middle: one run of black rows around midY 15, as thick as
    // the pen.
    int black = 0, first = -1;
    for (int y = 0; y < s.Height(); ++y)
      if (s.Pixel(26, y) == clBlack) {
        ++black;
        if (first < 0) first = y;
      }
    EXPECT_EQ(black, width);
    // Together these two say that row 15 lies within the run, without fixing how an uneven
    // remainder is split around it.
    EXPECT_LE(first, 15);
    EXPECT_GT(first + black, 15);
    for (int x = 0; x < 53; ++x) ASSERT_EQ(s.Pixel(x, 15), clBlack) << "the line spans the entry at " << x;
    // Black and white must add up to all 1800 pixels, which rules out blended greys at the line's
    // edges.
    EXPECT_EQ(CountInk(s, clBlack) + CountInk(s, clWhite), 60 * 30) << "only black is drawn";
  }
}

TEST_F(ToolbarTest, PreviewsAreBlankWhereTheListIsDisabled) {
  const struct {
    int mode;
    bool width_drawn;
  } cases[] = {{nmBrowse, false}, {nmEraser, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    (c.mode == nmBrowse ? form->bbtrans : form->btnclr).UserClick();
    TBitmap& colours = Surface(form->cbCOlor);
    form->cbCOlor.DrawItem(3, Rect(0, 5, 54, 25), {});
    EXPECT_EQ(CountInk(colours, clWhite), 60 * 30);
    TBitmap& widths = Surface(form->cbWidth);
    form->cbWidth.DrawItem(3, Rect(0, 5, 53, 25), {});
    // Compares two truths: the surface is fully white exactly when no width preview is expected.
    EXPECT_EQ(CountInk(widths, clWhite) == 60 * 30, !c.width_drawn);
  }
}

TEST_F(ToolbarTest, SwatchPreviewIsAFramedBarOfTheSwatchOnWhite) {
  // Entry (0, 5)-(54, 25): the bar covers rows 7..22, outline on its border.
  const struct {
    int index;
    std::set<TColor> inside;
    bool checkerboard;
  } cases[] = {
      {0, {clBlue}, false},           {6, {clBlack}, false},       {7, {clWhite}, false},
      {9, {clAqua, clWhite}, true},   {14, {clBlack, clWhite}, true}, {15, {clWhite, KeyColor}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    TBitmap& s = Surface(form->cbCOlor);
    form->cbCOlor.DrawItem(c.index, Rect(0, 5, 54, 25), {});
    // Collects the colours found inside the outline; comparing sets fails on a missing colour as
    // well as on an extra one.
    std::set<TColor> inside;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        const TColor p = s.Pixel(x, y);
        const bool in_bar = x < 54 && y >= 7 && y < 23;
        const bool border = in_bar && (x == 0 || x == 53 || y == 7 || y == 22);
        if (!in_bar) {
          ASSERT_EQ(p, clWhite) << "outside the bar " << x << "," << y;
        } else if (border) {
          ASSERT_EQ(p, clBlack) << "outline " << x << "," << y;
        } else {
          inside.insert(p);
          // Column 53 is the outline, so the last pair compared is 51 and 52. Without this limit a
          // black pixel of swatch 14 in column 52 would be compared with the black border.
          if (c.checkerboard && x + 1 < 53) {
            ASSERT_NE(p, s.Pixel(x + 1, y)) << x << "," << y;
          }
        }
      }
    EXPECT_EQ(inside, c.inside);
    EXPECT_FALSE(form->cbCOlor.Canvas().Brush.HasPattern()) << "the pattern must not stay on the list";
  }
}
