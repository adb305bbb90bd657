// Undo and redo of strokes and clears, from the keys down to the history's tiles.
#include <gtest/gtest.h>

#include <vector>

#include "core/ink_history.h"
#include "form_fixture.h"

namespace {

using Pixels = std::vector<TPixel>;

Pixels PixelsOf(const TBitmap& b) {
  const TPixel* bits = b.Bits();
  return Pixels(bits, bits + static_cast<std::size_t>(b.Width()) * b.Height());
}

class UndoTest : public FormTest {
 protected:
  void SetUp() override { Start(300, 200); }

  Pixels Ink() { return PixelsOf(ink()); }
  void Stroke(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    Move((x0 + x1) / 2, (y0 + y1) / 2);
    Move(x1, y1);
    Release(x1, y1);
  }
  // Pressed with the modifiers, as the window passes it on; true when the form took it.
  bool Key(TKeyCode key, TShiftState shift) { return form->KeyDown(key, shift); }
  void CtrlZ() { ASSERT_TRUE(Key(vkZ, ssCtrl)); }
  void CtrlY() { ASSERT_TRUE(Key(vkY, ssCtrl)); }
};

TEST_F(UndoTest, EachToolsStrokeIsUndoneAndRedoneExactly) {
  struct Case {
    const char* tool;
    int swatch;  // -1: the eraser
  } cases[] = {{"solid pen", 3}, {"half-tone pen", 12}, {"eraser", -1}};
  for (const Case& c : cases) {
    Start(300, 200);
    Stroke(20, 30, 250, 170);  // ink for the eraser to rub out
    const Pixels before = Ink();
    if (c.swatch >= 0) {
      PickSwatch(c.swatch);
    } else {
      form->btnclrClick(form.get());
    }
    PickWidth(4);
    Stroke(10, 150, 280, 40);
    const Pixels after = Ink();
    ASSERT_NE(after, before) << c.tool;

    CtrlZ();
    EXPECT_EQ(Ink(), before) << c.tool << ": undo";
    ExpectDisplayComposed();
    CtrlY();
    EXPECT_EQ(Ink(), after) << c.tool << ": redo";
    ExpectDisplayComposed();
  }
}

TEST_F(UndoTest, UndoingEveryChangeGivesTheStartAndRedoingThemGivesTheEnd) {
  const Pixels start = Ink();
  std::vector<Pixels> states{start};
  for (int i = 0; i < 6; ++i) {
    if (i == 3) form->btnclrClick(form.get());
    if (i == 4) form->btnPenClick(form.get());
    PickWidth(i % 5);
    Stroke(10 + 40 * i, 10, 290 - 30 * i, 190);
    ASSERT_NE(Ink(), states.back()) << "stroke " << i << " must change the ink";
    states.push_back(Ink());
  }
  for (int i = 6; i > 0; --i) {
    CtrlZ();
    ASSERT_EQ(Ink(), states[i - 1]) << "after undoing change " << i;
  }
  EXPECT_EQ(Ink(), start);
  EXPECT_FALSE(form->InkHistory.CanUndo());
  CtrlZ();  // nothing left: taken, changes nothing
  EXPECT_EQ(Ink(), start);
  for (int i = 1; i <= 6; ++i) {
    CtrlY();
    ASSERT_EQ(Ink(), states[i]) << "after redoing change " << i;
  }
  ExpectDisplayComposed();
}

TEST_F(UndoTest, ANewChangeDropsWhatCouldBeRedone) {
  Stroke(10, 10, 100, 100);
  Stroke(200, 10, 100, 190);
  CtrlZ();
  Stroke(10, 190, 290, 190);
  const Pixels now = Ink();
  CtrlY();
  EXPECT_EQ(Ink(), now) << "the undone stroke must not come back";
  EXPECT_FALSE(form->InkHistory.CanRedo());
}

TEST_F(UndoTest, RedoKeysAreCtrlShiftZAndCtrlYAndOtherModifiersTakeNothing) {
  Stroke(10, 10, 100, 100);
  const Pixels drawn = Ink();
  struct Case {
    TKeyCode key;
    TShiftState shift;
    bool taken;
  } others[] = {{vkZ, 0, false},           {vkZ, ssShift, false}, {vkZ, ssCtrl | ssAlt, false},
                {vkY, ssCtrl | ssShift, false}, {'X', ssCtrl, false}};
  for (const Case& c : others) {
    EXPECT_EQ(Key(c.key, c.shift), c.taken) << c.key << " " << c.shift;
    EXPECT_EQ(Ink(), drawn) << c.key << " " << c.shift;
  }
  // Mouse buttons held with the key do not matter.
  ASSERT_TRUE(Key(vkZ, ssCtrl | ssLeft));
  ASSERT_NE(Ink(), drawn);
  ASSERT_TRUE(Key(vkZ, ssCtrl | ssShift));
  EXPECT_EQ(Ink(), drawn);
  CtrlZ();
  CtrlY();
  EXPECT_EQ(Ink(), drawn);
}

// The first click of a double click draws a dot; undoing the clear gives back the ink as it
// was before the double click, not the dot with it.
TEST_F(UndoTest, UndoOfADoubleClickClearGivesBackTheInkBeforeTheDoubleClick) {
  for (bool eraser : {false, true}) {
    Start(300, 200);
    Stroke(10, 10, 290, 190);
    Stroke(10, 190, 290, 10);
    if (eraser) form->btnclrClick(form.get());
    const Pixels before = Ink();
    DoubleClick(150, eraser ? 100 : 30);  // the first click changes the ink: pen off it, eraser on it
    ASSERT_EQ(CountInk(ink(), KeyColor), 300 * 200) << "the double click clears";
    CtrlZ();
    EXPECT_EQ(Ink(), before) << (eraser ? "eraser" : "pen");
    ExpectDisplayComposed();
    CtrlY();
    EXPECT_EQ(CountInk(ink(), KeyColor), 300 * 200);
  }
}

TEST_F(UndoTest, UndoOfTheEraserButtonsClearGivesTheInkBack) {
  Stroke(10, 10, 290, 190);
  const Pixels before = Ink();
  form->btnclr.UserClick();
  form->btnclr.UserDblClick();
  form->btnclr.UserClick();
  ASSERT_EQ(CountInk(ink(), KeyColor), 300 * 200);
  CtrlZ();
  EXPECT_EQ(Ink(), before);
  ExpectDisplayComposed();
}

TEST_F(UndoTest, ClearingNothingIsNoChange) {
  Stroke(10, 10, 100, 100);
  const Pixels drawn = Ink();
  CtrlZ();
  form->btnclrDblClick(form.get());  // on an empty layer
  CtrlY();
  EXPECT_EQ(Ink(), drawn) << "the stroke can still be redone";
}

// Undo under a held stroke would leave half of it on the layer: the keys wait for the release.
TEST_F(UndoTest, KeysDuringAHeldStrokeChangeNothingAndTheWholeStrokeIsOneChange) {
  Stroke(10, 10, 100, 100);
  const Pixels first = Ink();
  Press(200, 20);
  Move(220, 100);
  const Pixels held = Ink();
  CtrlZ();
  EXPECT_EQ(Ink(), held);
  EXPECT_TRUE(form->LBtnDwn) << "the stroke goes on";
  CtrlY();
  EXPECT_EQ(Ink(), held);
  Move(250, 180);
  Release(250, 180);
  CtrlZ();
  EXPECT_EQ(Ink(), first);
}

// A stroke ended by another button's press has no release of its own; it is still a change.
TEST_F(UndoTest, AStrokeEndedByAnotherButtonIsUndoneAsOneChange) {
  const Pixels start = Ink();
  Press(20, 20);
  Move(150, 150);
  Press(150, 150, mbRight);
  CtrlZ();  // before the right release
  EXPECT_EQ(Ink(), start);
  ExpectDisplayComposed();
  Release(150, 150, mbRight);
  EXPECT_EQ(Ink(), start);
}

TEST_F(UndoTest, InBrowseModeUndoActsOnTheInkAndTheDisplayFollows) {
  Stroke(10, 10, 290, 190);
  const Pixels first = Ink();
  Stroke(10, 190, 290, 10);
  const Pixels both = Ink();
  form->bbtrans.UserClick();
  CtrlZ();
  EXPECT_EQ(Ink(), first);
  ExpectDisplayComposed();  // KeyColor everywhere but on the ink left
  CtrlY();
  EXPECT_EQ(Ink(), both);
  ExpectDisplayComposed();
  EXPECT_TRUE(form->IsBrowseMode());
}

// The screen shrinks and comes back to its size while a stroke is held: the ink the smaller
// screen cut off is part of that change, or undoing a later stroke over it would bring
// pieces of it back.
TEST_F(UndoTest, InkCutByAScreenThatShrankAndGrewBackIsPartOfTheChange) {
  Stroke(200, 150, 290, 190);  // beyond 150 x 100
  const Pixels first = Ink();
  Press(10, 10);
  desktop.screen_width = 150;
  desktop.screen_height = 100;
  form->FormScreenChanged(form.get());
  desktop.screen_width = 300;
  desktop.screen_height = 200;
  form->FormScreenChanged(form.get());
  Move(40, 40);
  Release(40, 40);
  const Pixels cut = Ink();
  ASSERT_NE(cut, first);
  Stroke(180, 140, 295, 195);  // over where the cut ink was
  const Pixels over = Ink();
  CtrlZ();
  EXPECT_EQ(Ink(), cut) << "undoing the last stroke gives back only what that stroke covered";
  ExpectDisplayComposed();
  CtrlY();
  EXPECT_EQ(Ink(), over);
  CtrlZ();
  CtrlZ();
  EXPECT_EQ(Ink(), first) << "undoing the held stroke gives back what the smaller screen cut off";
}

TEST_F(UndoTest, CtrlZDoesNotStopTheLoupe) {
  Stroke(10, 10, 100, 100);
  desktop.ctrl_down = true;
  CtrlZ();
  Move(150, 100);
  EXPECT_TRUE(form->Image2.Visible());
  desktop.ctrl_down = false;
  Move(151, 100);
  EXPECT_FALSE(form->Image2.Visible());
}

// ---- The history on its own ----

class InkHistoryTest : public ::testing::Test {
 protected:
  TBitmap layer{300, 200};
  void Fill(TCanvasRect r, TColor c) {
    layer.Canvas().Brush.SetColor(c);
    layer.Canvas().FillRect(r);
  }
};

// Only the tiles a change touched are kept and rewritten, not its whole bounding box.
TEST_F(InkHistoryTest, UndoRewritesOnlyTheTilesTheChangeAltered) {
  TInkHistory history;
  history.Reset(layer);
  Fill({10, 10, 20, 20}, clRed);
  Fill({280, 190, 290, 200}, clRed);  // two corners: their box is the whole layer
  ASSERT_NE(history.Record(layer), 0u);
  ASSERT_TRUE(history.Undo());
  const TCanvasRect all{0, 0, 300, 200};
  EXPECT_EQ(history.LastRewritten(), all) << "bounds of both corners' tiles";
  // The middle tile was not rewritten: a pixel put there directly stays.
  layer.SetPixel(150, 100, clBlue);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(layer.Pixel(150, 100), clBlue);
  EXPECT_EQ(layer.Pixel(15, 15), clRed);
}

// Drawing on the layer that bypasses its canvas is found by comparing all of it.
TEST_F(InkHistoryTest, AWriteThatBypassesTheCanvasIsStillAChange) {
  TInkHistory history;
  Fill({0, 0, 300, 200}, KeyColor);
  history.Reset(layer);
  layer.SetPixel(299, 199, clLime);
  ASSERT_NE(history.Record(layer), 0u);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(layer.Pixel(299, 199), KeyColor);
}

TEST_F(InkHistoryTest, OverTheCapTheOldestChangesGoFirst) {
  // Noise compresses badly: a few changes of a whole tile each fill a small cap.
  TInkHistory history(64 * 1024);
  history.Reset(layer);
  std::vector<Pixels> states{PixelsOf(layer)};
  for (int i = 0; i < 20; ++i) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        layer.Canvas().SetPixels(x, y, static_cast<TColor>((x * 7919u + y * 104729u + i * 1299709u) * 2654435761u) & 0xFFFFFF);
    ASSERT_NE(history.Record(layer), 0u);
    states.push_back(PixelsOf(layer));
    EXPECT_LE(history.MemoryUsed(), history.MemoryCap());
  }
  const std::size_t kept = history.UndoCount();
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, 20u) << "the cap must have dropped some";
  for (std::size_t i = 0; i < kept; ++i) ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(PixelsOf(layer), states[20 - kept]) << "the newest changes are the ones kept";
}

TEST_F(InkHistoryTest, ALayerOfAnotherSizeStartsTheHistoryOver) {
  TInkHistory history;
  history.Reset(layer);
  Fill({0, 0, 50, 50}, clRed);
  ASSERT_NE(history.Record(layer), 0u);
  layer.SetSize(100, 100);
  EXPECT_EQ(history.Record(layer), 0u);
  EXPECT_FALSE(history.CanUndo());
  Fill({60, 60, 70, 70}, clBlue);
  ASSERT_NE(history.Record(layer), 0u);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(layer.Pixel(65, 65), clWhite);
  EXPECT_EQ(layer.Pixel(10, 10), clRed);
}

}  // namespace
