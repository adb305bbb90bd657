// The toolbar on screen: drag and clamp on drop, list previews, a pick changes the pen.
#include <X11/keysym.h>

#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class Toolbar : public BareServerTest {
 protected:
  void Drag(Point from, Point to) {
    x->MoveTo(from.x, from.y);
    x->ButtonDown(1);
    for (Point p : Line(from, to, 40)) x->MoveTo(p.x, p.y);
    x->ButtonUp(1);
  }
};

class ToolbarDrag : public Toolbar {};

TEST_F(ToolbarDrag, DropPartlyOffScreenIsPulledBackInside) {
  // Grab point 8,15: released at the bottom-right corner the panel would stick out.
  Drag(kPanelBare, {W() - 2, H() - 2});
  EXPECT_TRUE(WaitUntil([&] { return PanelAt(W() - kPanelWidth, H() - kPanelHeight); }))
      << "not clamped to the bottom-right corner";
  SetToolbar({W() - kPanelWidth, H() - kPanelHeight, kPanelWidth, kPanelHeight});
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H()))) << "the old place does not show the snapshot";

  Drag({W() - kPanelWidth + kPanelBare.x, H() - kPanelHeight + kPanelBare.y}, {2, 3});
  EXPECT_TRUE(WaitUntil([&] { return PanelAt(0, 0); })) << "not clamped to the top-left corner";
  SetToolbar({0, 0, kPanelWidth, kPanelHeight});
  EXPECT_TRUE(ScreenBecomes(FixtureImage(1, W(), H())));
}

TEST_F(ToolbarDrag, PressOnAControlNeverMovesThePanel) {
  Drag(kCopyButton, {500, 500});
  Drag({kPanelWidth - 4, 15}, {kPanelWidth - 4 + 30, 15 + 50});  // bare right margin: moves
  EXPECT_TRUE(WaitUntil([&] { return PanelAt(30, 50); })) << "the panel did not move by the bare-surface drag only";
}

class ToolbarLists : public Toolbar {};

TEST_F(ToolbarLists, OpenListsShowTheFormsPreviewsAndAPickChangesThePen) {
  const Image before = x->Capture();
  ClickPanel(kColorList);
  const std::vector<Point> entries = OpenListEntries(16, before);
  ASSERT_EQ(entries.size(), 16u) << "the swatch list did not open with its previews";
  // The list may still be opening (an animation): wait until every preview shows.
  std::string mismatch;
  auto previews_shown = [&] {
    const Image shot = x->Capture();
    mismatch.clear();
    for (int i = 0; i < 8; ++i)
      if (shot.At(entries[i].x, entries[i].y) != SwatchColor(i))
        mismatch += " solid entry " + std::to_string(i) + " shows " + Hex(shot.At(entries[i].x, entries[i].y));
    for (int i = 8; i < 16; ++i) {
      // A checkerboard of the colour and white; entry 15 of white and silver.
      const TColor a = shot.At(entries[i].x, entries[i].y), b = shot.At(entries[i].x + 1, entries[i].y);
      const TColor dot = i == 15 ? KeyColor : SwatchColor(i);
      if (!((a == dot && b == clWhite) || (a == clWhite && b == dot)))
        mismatch += " half-tone entry " + std::to_string(i) + " shows " + Hex(a) + " " + Hex(b);
    }
    return mismatch.empty();
  };
  EXPECT_TRUE(WaitUntil(previews_shown)) << mismatch;
  x->Click(entries[4].x, entries[4].y);  // solid red
  ASSERT_TRUE(WaitUntil([&] { return !ListOnScreen(before, kColorList); })) << "the list did not close";
  Stroke(Line({300, 300}, {500, 320}, 10));
  EXPECT_TRUE(WaitUntil([&] { return x->Capture({400, 310, 1, 1}).At(0, 0) == SwatchColor(4); }))
      << "the stroke is not in the picked colour";

  // The width list in pen mode: five black lines 3, 6, 9, 12 and 15 pixels thick.
  const Image before_width = x->Capture();
  ClickPanel(kWidthList);
  std::optional<Rect> popup;
  ASSERT_TRUE(WaitUntil([&] { return (popup = ListOnScreen(before_width, kWidthList)).has_value(); }))
      << "the width list did not open";
  EXPECT_FALSE(program->OtherWindow()) << "the width list opened as a window of its own";
  const Rect r = *popup;
  std::vector<int> runs;
  ASSERT_TRUE(WaitUntil([&] {
    const Image col = x->Capture({r.x + r.w / 2, r.y, 1, r.h});
    runs.clear();
    for (int y = 0; y < r.h;) {
      int n = 0;
      while (y + n < r.h && col.At(0, y + n) == clBlack) ++n;
      if (n > 1) runs.push_back(n);
      y += std::max(n, 1);
    }
    return runs.size() == 5;
  })) << "the width list does not show five lines";
  EXPECT_EQ(runs, (std::vector<int>{3, 6, 9, 12, 15})) << "the preview lines are not as thick as the pen widths";
  // The same entries drawn by the form itself, to tell the canvas from the list's showing.
  CoreModel model(FixtureImage(1, W(), H()));
  std::vector<int> drawn;
  for (int i = 0; i < 5; ++i) {
    TComboBox& list = model.Form().cbWidth;
    list.Surface.SetSize(40, 20);
    list.Canvas().Brush.SetColor(clWhite);
    list.Canvas().FillRect(TCanvasRect{0, 0, 40, 20});
    list.DrawItem(i, TRect{0, 0, 40, 20}, TOwnerDrawState{});
    int n = 0;
    for (int y = 0; y < 20; ++y) n += list.Surface.Pixel(20, y) == clBlack;
    drawn.push_back(n);
  }
  EXPECT_EQ(runs, drawn) << "the list does not show the entries as the form draws them";
  x->Tap(XK_Escape);
}

class ToolbarHints : public Toolbar {
 protected:
  // A viewable window of the program's besides the main one, a tool tip's included.
  bool OtherWindowShows() {
    for (Window w : x->WindowsOfPid(program->Process().Pid()))
      if (x->TopLevel(w) != x->TopLevel(program->MainWindow())) return true;
    return false;
  }
};

// The pointer resting on a button: its hint shows below the pointer, inside the window.
TEST_F(ToolbarHints, HintShowsInsideTheWindowAndGoesWhenThePointerLeaves) {
  // Hints show while the window is active: back from browse mode it takes the focus.
  HotKey();
  HotKey();
  ASSERT_TRUE(WaitSeeThrough(true)) << "no browse mode";
  const long mark = SnapshotMark();
  HotKey();
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "the hot key did not leave browse mode";
  ASSERT_TRUE(WaitUntil([&] {
    const Window f = x->Focus();
    return f != None && f != PointerRoot && x->TopLevel(f) == x->TopLevel(program->MainWindow());
  })) << "the program did not take the keyboard focus";
  x->MoveTo(300, 300);
  const Image before = x->Capture();
  x->MoveTo(kPenButton.x - 1, kPenButton.y);
  x->MoveTo(kPenButton.x, kPenButton.y);
  const Rect below{kPenButton.x - 100, kPanelHeight, 300, 60};
  std::optional<Rect> hint;
  ASSERT_TRUE(WaitUntil([&] { return (hint = ChangedOnScreen(before, below)).has_value(); }))
      << "no hint showed below the pointer";
  EXPECT_FALSE(OtherWindowShows()) << "the hint showed as a window of its own";
  EXPECT_GT(hint->w, 20) << "the hint shows only in part";
  x->MoveTo(300, 300);
  EXPECT_TRUE(WaitUntil([&] { return !ChangedOnScreen(before, below); })) << "the hint stayed after the pointer left";
}

}  // namespace
}  // namespace e2e
