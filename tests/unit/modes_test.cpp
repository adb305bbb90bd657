/*
 * Drives the started form through browse, pen and eraser mode by toolbar clicks, the hot key and
 * right clicks, and checks what each change does to the toolbar, the window's transparency, the
 * background and the cursor. The fake desktop records captures, focus changes, transparency
 * settings and errors. These records grow during a test, so a test notes a count first and
 * compares the difference, or empties the list. The hooks on_capture and on_error look at the form
 * in the middle of a change, because its final state could not show the order of the steps.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

enum class Trigger { BrowseButton, PenButton, EraserButton, HotKey, RightClick };

const char* Name(Trigger t) {
  switch (t) {
    case Trigger::BrowseButton: return "browse button";
    case Trigger::PenButton: return "pen button";
    case Trigger::EraserButton: return "eraser button";
    case Trigger::HotKey: return "hot key";
    case Trigger::RightClick: return "right click";
  }
  // Reached by no enumerator; it gives the function a value to return on the path after the
  // switch.
  return "?";
}

// One row of the transition table. From eraser, for example, the hot key leads to browse while a
// right click leads back to pen, so the two triggers need rows of their own.
struct TransitionCase {
  int from;
  Trigger trigger;
  int to;
};

// Every trigger from every mode; only leaving browse takes a snapshot.
const TransitionCase kTransitions[] = {
    {nmBrowse, Trigger::BrowseButton, nmBrowse}, {nmPen, Trigger::BrowseButton, nmBrowse},
    {nmEraser, Trigger::BrowseButton, nmBrowse}, {nmBrowse, Trigger::PenButton, nmPen},
    {nmPen, Trigger::PenButton, nmPen},          {nmEraser, Trigger::PenButton, nmPen},
    {nmBrowse, Trigger::EraserButton, nmEraser}, {nmPen, Trigger::EraserButton, nmEraser},
    {nmEraser, Trigger::EraserButton, nmEraser}, {nmBrowse, Trigger::HotKey, nmPen},
    {nmPen, Trigger::HotKey, nmEraser},          {nmEraser, Trigger::HotKey, nmBrowse},
    {nmBrowse, Trigger::RightClick, nmPen},      {nmPen, Trigger::RightClick, nmEraser},
    {nmEraser, Trigger::RightClick, nmPen},
};

}  // namespace

class ModeTest : public FormTest {
 protected:
  // Uses the toolbar buttons because each leads to its mode from any other. Going from browse to a
  // tool takes a snapshot, so callers must read the desktop's counters after this call. A failed
  // ASSERT here returns from the helper alone; the calling test runs on.
  void Enter(int mode) {
    if (mode == nmBrowse) form->bbtrans.UserClick();
    if (mode == nmPen) form->btnPen.UserClick();
    if (mode == nmEraser) form->btnclr.UserClick();
    ASSERT_EQ(form->Nmode, mode);
  }
  void Fire(Trigger t) {
    switch (t) {
      case Trigger::BrowseButton: form->bbtrans.UserClick(); break;
      case Trigger::PenButton: form->btnPen.UserClick(); break;
      case Trigger::EraserButton: form->btnclr.UserClick(); break;
      case Trigger::HotKey: form->WMHotKey({WM_HOTKEY, kHotKeyId, 0}); break;
      case Trigger::RightClick: Click(30, 30, mbRight); break;
    }
  }
  // The window and toolbar as each mode leaves them.
  void ExpectToolbarAndKeyOf(int mode) {
    EXPECT_EQ(form->bbtrans.Down(), mode == nmBrowse);
    EXPECT_EQ(form->btnPen.Down(), mode == nmPen);
    EXPECT_EQ(form->btnclr.Down(), mode == nmEraser);
    // Both tools have a width, but only the pen has a colour, hence the different conditions for
    // the two lists.
    EXPECT_EQ(form->cbWidth.Enabled(), mode != nmBrowse);
    EXPECT_EQ(form->cbCOlor.Enabled(), mode == nmPen);
    EXPECT_EQ(form->TransparentColor(), mode == nmBrowse);
    // Browse has no width index of its own, so the shown index is left unchecked there.
    if (mode == nmPen) {
      EXPECT_EQ(form->cbWidth.ItemIndex(), form->Pindex);
    } else if (mode == nmEraser) {
      EXPECT_EQ(form->cbWidth.ItemIndex(), form->Eindex);
    }
  }
  bool AllKeyColor(const TBitmap& b) { return CountInk(b, KeyColor) == b.Width() * b.Height(); }
};

TEST_F(ModeTest, EveryTriggerLeadsToItsModeAndSnapshotsOnlyWhenLeavingBrowse) {
  for (const TransitionCase& c : kTransitions) {
    SCOPED_TRACE(std::string(Name(c.trigger)) + " from mode " + std::to_string(c.from));
    Enter(c.from);
    desktop.PaintScreenPattern(7);  // the desktop changed meanwhile
    // Counted after Enter, which may itself take a snapshot: the second row starts from pen while
    // the first row ended in browse.
    const int captures = desktop.captures;
    const std::size_t activations = desktop.activations.size();
    Fire(c.trigger);
    EXPECT_EQ(form->Nmode, c.to);
    ExpectToolbarAndKeyOf(c.to);
    // True for four of the fifteen rows: from browse by pen button, eraser button, hot key and
    // right click.
    const bool leaves_browse = c.from == nmBrowse && c.to != nmBrowse;
    EXPECT_EQ(desktop.captures - captures, leaves_browse ? 1 : 0);
    EXPECT_EQ(desktop.activations.size() - activations, leaves_browse ? 1u : 0u) << "keyboard focus taken";
    // In browse the background is filled with the key colour, which the window shows as
    // see-through. After leaving browse it must hold the screen as repainted above, not an earlier
    // snapshot.
    if (c.to == nmBrowse) {
      EXPECT_TRUE(AllKeyColor(background()));
    } else if (leaves_browse) {
      EXPECT_EQ(background().Pixel(5, 6), desktop.screen.Pixel(5, 6));
    }
    // Puts another pattern on the screen, so that the next row's pattern 7 is a change again.
    desktop.PaintScreenPattern(1);
  }
}

TEST_F(ModeTest, LeavingBrowseCapturesWithTheKeyOffAndTheWindowInvisible) {
  Enter(nmBrowse);
  ink().SetPixel(10, 12, clRed);
  desktop.PaintScreenPattern(3);
  // Set by the hook. Without this flag the test would pass if the hook, and the checks inside it,
  // never ran.
  bool checked = false;
  desktop.on_capture = [&] {
    checked = true;
    EXPECT_FALSE(form->TransparentColor());
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 0);
    ASSERT_FALSE(desktop.transparency_log.empty());
    // The last settings the desktop received must equal the form's own: the hidden state has to
    // reach the desktop before the capture, not just sit in the form's properties.
    EXPECT_EQ(desktop.transparency_log.back(), form->Transparency());
  };
  form->btnPen.UserClick();
  EXPECT_TRUE(checked);
  EXPECT_FALSE(form->AlphaBlend());
  // Composed after the capture: the new desktop with the ink over it.
  EXPECT_EQ(display().Pixel(10, 12), clRed);
  // No ink lies at (11, 12), so the freshly captured screen shows there.
  EXPECT_EQ(display().Pixel(11, 12), desktop.screen.Pixel(11, 12));
  ExpectDisplayComposed();
}

TEST_F(ModeTest, EnteringBrowseSetsTheKeyColourBeforeTurningTheKeyOn) {
  ink().SetPixel(10, 12, clRed);
  const std::size_t before = desktop.transparency_log.size();
  Enter(nmBrowse);
  // Exactly two settings are logged: the colour value with the key still off, then the key itself.
  // In the other order the window would for a moment be keyed on whatever colour was set before.
  ASSERT_EQ(desktop.transparency_log.size(), before + 2);
  const TWindowTransparency& value_set = desktop.transparency_log[before];
  const TWindowTransparency& key_on = desktop.transparency_log[before + 1];
  EXPECT_EQ(value_set.TransparentColorValue, KeyColor);
  EXPECT_FALSE(value_set.TransparentColor);
  EXPECT_EQ(key_on.TransparentColorValue, KeyColor);
  EXPECT_TRUE(key_on.TransparentColor);
  // The picture is see-through everywhere but on the ink.
  EXPECT_EQ(display().Pixel(10, 12), clRed);
  // The one inked pixel is the exception, so 3071 of the 3072 pixels hold the key colour.
  EXPECT_EQ(CountInk(display(), KeyColor), 64 * 48 - 1);
}

TEST_F(ModeTest, BrowseAppliedAgainRecomposesWithoutTouchingTheWindow) {
  Enter(nmBrowse);
  display().SetPixel(3, 3, clRed);  // stands for a stale picture
  const std::size_t log = desktop.transparency_log.size();
  form->bbtrans.UserClick();
  EXPECT_EQ(display().Pixel(3, 3), KeyColor);
  // The mode is already browse, so nothing is sent to the desktop; only the picture is composed
  // again.
  EXPECT_EQ(desktop.transparency_log.size(), log);
}

TEST_F(ModeTest, HotKeyThreeTimesFromPenCyclesBackWithOneSnapshot) {
  const int captures = desktop.captures;
  int seen[3];
  for (int& mode : seen) {
    form->WMHotKey({WM_HOTKEY, kHotKeyId, 0});
    mode = form->Nmode;
  }
  EXPECT_EQ(seen[0], nmEraser);
  EXPECT_EQ(seen[1], nmBrowse);
  EXPECT_EQ(seen[2], nmPen);
  // The presses lead to eraser, browse and pen; the third alone leaves browse and takes the
  // snapshot.
  EXPECT_EQ(desktop.captures - captures, 1);
}

TEST_F(ModeTest, HotKeyOfAnotherIdChangesNothing) {
  for (std::intptr_t id : {std::intptr_t{0}, std::intptr_t{2}, std::intptr_t{-1}, std::intptr_t{0x10001}}) {
    SCOPED_TRACE(id);
    // The real id is passed in the third field, where it must not count. The started form is in
    // pen mode, so a message taken for the hot key would move it on to the eraser.
    form->WMHotKey({WM_HOTKEY, id, kHotKeyId});
    EXPECT_TRUE(form->IsPenMode());
  }
}

TEST_F(ModeTest, PenAndEraserKeepTheirOwnWidthIndex) {
  PickWidth(4);
  Enter(nmEraser);
  // The pick of 4 went to the pen's index; 3 is the eraser's index as the form started with it.
  EXPECT_EQ(form->cbWidth.ItemIndex(), 3);
  PickWidth(0);
  Enter(nmPen);
  EXPECT_EQ(form->cbWidth.ItemIndex(), 4);
  EXPECT_EQ(form->Pindex, 4);
  EXPECT_EQ(form->Eindex, 0);
  // Browse stores a change in neither index.
  Enter(nmBrowse);
  // The width list is disabled in browse, so the index is set and the change handler called
  // directly rather than through a user's pick.
  form->cbWidth.SetItemIndex(2);
  form->cbWidthChange(&form->cbWidth);
  EXPECT_EQ(form->Pindex, 4);
  EXPECT_EQ(form->Eindex, 0);
}

TEST_F(ModeTest, SwatchListKeepsItsChoiceWhileDisabled) {
  PickSwatch(9);
  const TColor colour = form->PColor;
  Enter(nmEraser);
  Enter(nmBrowse);
  EXPECT_FALSE(form->cbCOlor.Enabled());
  Enter(nmPen);
  EXPECT_EQ(form->cbCOlor.ItemIndex(), 9);
  EXPECT_EQ(form->PColor, colour);
  EXPECT_FALSE(form->isSolid);
}

TEST_F(ModeTest, CursorFollowsTheModeOnlyAtTheNextMoveOverThePicture) {
  const struct {
    Trigger trigger;
    int cursor;
  } cases[] = {{Trigger::HotKey, crEraser}, {Trigger::HotKey, crDefault}, {Trigger::RightClick, crPen}};
  Move(5, 5);
  ASSERT_EQ(desktop.cursor, crPen);
  // Holds the cursor set by the latest move. The mode change must leave it as it is until the next
  // move reaches the picture.
  int shown = crPen;
  for (const auto& c : cases) {
    Fire(c.trigger);
    EXPECT_EQ(desktop.cursor, shown) << "changed before the move";
    Move(6, 6);
    EXPECT_EQ(desktop.cursor, c.cursor);
    shown = c.cursor;
  }
}

TEST_F(ModeTest, ToolWhoseCursorImageIsMissingShowsTheDefaultArrow) {
  desktop.missing_cursors = {"CURSOR2"};  // the eraser's
  // SetUp has already started a form with all cursor images present, so a new one is started after
  // the image is taken away.
  Start(64, 48);
  Move(5, 5);
  EXPECT_EQ(desktop.cursor, crPen);
  Fire(Trigger::HotKey);  // pen -> eraser
  Move(6, 6);
  EXPECT_EQ(desktop.cursor, crDefault);
}

TEST_F(ModeTest, FailedSnapshotOnLeavingBrowseStillShowsTheNewModeAndIsReported) {
  Enter(nmBrowse);
  desktop.capture_fails = true;
  const std::size_t activations = desktop.activations.size();
  bool changed_when_shown = false;
  // Records the form's state at the moment of the report. Checks made after the click could not
  // tell whether the toolbar and focus changed before or after it.
  desktop.on_error = [&] {
    changed_when_shown = form->btnclr.Down() && form->cbWidth.Enabled() && !form->cbCOlor.Enabled() &&
                         desktop.activations.size() > activations;
  };
  form->btnclr.UserClick();
  EXPECT_EQ(desktop.errors, std::vector<std::string>{"the screen cannot be read|Lumiscribe"})
      << "reported once";
  EXPECT_TRUE(changed_when_shown) << "the failure is reported after the mode change completed";
  EXPECT_TRUE(form->IsEraserMode());
  ExpectToolbarAndKeyOf(nmEraser);
  EXPECT_FALSE(form->AlphaBlend()) << "the window must not stay invisible";
  EXPECT_EQ(desktop.activations.size() - activations, 1u) << "the window must still take the keyboard focus";
}

// Keys typed after leaving browse mode must reach the window, not the one the user clicked
// beneath it while browsing, which the window now hides: the window takes the focus once it
// shows opaque again.
TEST_F(ModeTest, LeavingBrowseTakesTheKeyboardFocusOnceTheWindowIsOpaqueAgain) {
  Enter(nmBrowse);
  desktop.activations.clear();
  Fire(Trigger::HotKey);
  ASSERT_EQ(desktop.activations.size(), 1u);
  ASSERT_GE(desktop.activations[0], 1u);
  // An activation entry holds the length of the transparency log at that moment, so entry n - 1 of
  // the log is the window's state when it took the focus. If the log is still n long at the end,
  // the window has not changed since.
  const TWindowTransparency& then = desktop.transparency_log[desktop.activations[0] - 1];
  EXPECT_FALSE(then.TransparentColor);
  EXPECT_FALSE(then.AlphaBlend && then.AlphaBlendValue == 0) << "activated while still hidden for the snapshot";
  EXPECT_EQ(desktop.transparency_log.size(), desktop.activations[0]) << "the window changed again after";
}

TEST_F(ModeTest, DoubleClickOnTheEraserButtonClearsTheInkBetweenTwoEraserModes) {
  ink().SetPixel(10, 12, clRed);
  const int captures = desktop.captures;
  // A double click reaches the button as click, double click, click. None of the three passes
  // through browse, so the capture count must stay the same.
  form->btnclr.UserClick();
  form->btnclr.UserDblClick();
  form->btnclr.UserClick();
  EXPECT_TRUE(form->IsEraserMode());
  EXPECT_TRUE(form->btnclr.Down());
  EXPECT_EQ(ink().Pixel(10, 12), KeyColor);
  EXPECT_EQ(desktop.captures, captures);
  ExpectDisplayComposed();
}
