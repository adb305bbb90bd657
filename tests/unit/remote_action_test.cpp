/*
 * Sends the form named commands through RemoteAction and checks that they do the same as the
 * buttons and the hot key. The result is read from the form's mode and layers and from the fake
 * desktop's records of captures, activations, clipboard, written files and questions. The return
 * value tells whether the name is known, not whether the command had an effect: a quit the user
 * declines still returns true.
 */
#include <gtest/gtest.h>

#include <string>

#include "canvas_test_helpers.h"
#include "form_fixture.h"

class RemoteActionTest : public FormTest {
 protected:
  // Changes mode through the commands under test themselves. The ASSERT leaves this helper alone,
  // so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void Enter(int mode) {
    form->RemoteAction(mode == nmBrowse ? "browse" : mode == nmPen ? "pen" : "eraser");
    ASSERT_EQ(form->Nmode, mode);
  }
};

struct ModeCase {
  const char* action;
  int from, to;
};

// The mode buttons' and the hot key's transitions, a fresh snapshot exactly when browse is left.
TEST_F(RemoteActionTest, ModeActionsGoWhereTheirButtonOrTheHotKeyGoes) {
  // "activate" differs from "pen": it leaves browse for the pen but keeps the eraser when that is
  // the current mode.
  const ModeCase cases[] = {
      {"next-mode", nmBrowse, nmPen}, {"next-mode", nmPen, nmEraser},  {"next-mode", nmEraser, nmBrowse},
      {"pen", nmBrowse, nmPen},       {"pen", nmEraser, nmPen},        {"eraser", nmPen, nmEraser},
      {"eraser", nmBrowse, nmEraser}, {"browse", nmPen, nmBrowse},     {"browse", nmEraser, nmBrowse},
      {"activate", nmBrowse, nmPen},  {"activate", nmPen, nmPen},      {"activate", nmEraser, nmEraser},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
    ASSERT_NO_FATAL_FAILURE(Enter(c.from));
    // Read after Enter, which takes a snapshot of its own when it leaves browse.
    const int captures = desktop.captures;
    EXPECT_TRUE(form->RemoteAction(c.action));
    EXPECT_EQ(form->Nmode, c.to);
    EXPECT_EQ(desktop.captures - captures, c.from == nmBrowse && c.to != nmBrowse ? 1 : 0);
    EXPECT_EQ(form->btnPen.Down(), c.to == nmPen);
    EXPECT_EQ(form->btnclr.Down(), c.to == nmEraser);
    EXPECT_EQ(form->bbtrans.Down(), c.to == nmBrowse);
    ASSERT_NO_FATAL_FAILURE(ExpectDisplayComposed());
  }
}

// A second start hands the keyboard to the window in every mode, once it shows opaque.
TEST_F(RemoteActionTest, ActivateGivesTheWindowTheKeys) {
  for (int mode : {nmBrowse, nmPen, nmEraser}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(Enter(mode));
    // Drops the activations from starting the form and from Enter, so that the single entry
    // expected below belongs to the command.
    desktop.activations.clear();
    ASSERT_TRUE(form->RemoteAction("activate"));
    ASSERT_EQ(desktop.activations.size(), 1u);
    // The entry is the length of the transparency log when the focus was taken; equal lengths mean
    // the window did not change afterwards.
    EXPECT_EQ(desktop.activations[0], desktop.transparency_log.size());
    EXPECT_FALSE(form->TransparentColor());
  }
}

TEST_F(RemoteActionTest, ClearWipesTheInkAndKeepsTheMode) {
  for (int mode : {nmPen, nmEraser, nmBrowse}) {
    SCOPED_TRACE(mode);
    // Each round draws its dot in pen mode first, then moves to the mode in which the clear is
    // sent.
    ASSERT_NO_FATAL_FAILURE(Enter(nmPen));
    desktop.now += 1000;  // past the guard after the last clear
    Click(20, 20);
    // Without ink to wipe, the check after the clear would prove nothing.
    ASSERT_GT(CountInk(ink(), clBlue), 0);
    ASSERT_NO_FATAL_FAILURE(Enter(mode));
    EXPECT_TRUE(form->RemoteAction("clear"));
    EXPECT_EQ(form->Nmode, mode);
    EXPECT_EQ(CountInk(ink(), KeyColor), 64 * 48);
    ASSERT_NO_FATAL_FAILURE(ExpectDisplayComposed());
  }
}

// A clear can arrive while the user holds a stroke: none of the stroke drawn before it may
// come back, neither from the pen's canvas left set to the clearing colour nor from the
// gap filling of the points recorded before the clear.
TEST_F(RemoteActionTest, ClearDuringAHeldStrokeLeavesOnlyWhatWasDrawnAfterIt) {
  for (int swatch : {0, 8}) {  // solid, half-tone
    SCOPED_TRACE(swatch);
    // Removes the ink the previous swatch left, which would otherwise be counted below.
    ASSERT_TRUE(form->RemoteAction("clear"));
    PickSwatch(swatch);
    desktop.now += 1000;
    Press(5, 10);
    Move(25, 10);
    EXPECT_TRUE(form->RemoteAction("clear"));
    // The pointer was at (25, 10) before the clear. A line joining that point to (40, 30) would
    // put ink above row 18, so the stroke has to begin anew after the clear.
    Move(40, 30);
    Move(55, 30);
    Release(55, 30);
    int before_clear = 0, after_clear = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        if (ink().Pixel(x, y) == KeyColor) continue;
        (y < 18 ? before_clear : after_clear) += 1;
      }
    EXPECT_EQ(before_clear, 0) << "ink of the part drawn before the clear";
    EXPECT_GT(after_clear, 0) << "the stroke drew nothing after the clear";
    ASSERT_NO_FATAL_FAILURE(ExpectDisplayComposed());
  }
}

// The command's clear is a change like the button's: undo brings the ink back, redo clears
// again, and neither touches a stroke still held.
TEST_F(RemoteActionTest, UndoAndRedoTakeBackAndRedoTheClear) {
  desktop.now += 1000;
  Click(20, 20);
  const int ink_pixels = CountInk(ink(), clBlue);
  ASSERT_GT(ink_pixels, 0);
  ASSERT_TRUE(form->RemoteAction("clear"));
  ASSERT_TRUE(form->RemoteAction("undo"));
  EXPECT_EQ(CountInk(ink(), clBlue), ink_pixels);
  ASSERT_NO_FATAL_FAILURE(ExpectDisplayComposed());
  ASSERT_TRUE(form->RemoteAction("redo"));
  EXPECT_EQ(CountInk(ink(), KeyColor), 64 * 48);
  ASSERT_NO_FATAL_FAILURE(ExpectDisplayComposed());

  // The redone clear is the newest change at this point, and the ink is empty before the new
  // stroke.
  desktop.now += 1000;
  Press(40, 30);
  Move(50, 30);
  const int held = CountInk(ink(), clBlue);
  ASSERT_TRUE(form->RemoteAction("undo"));
  EXPECT_EQ(CountInk(ink(), clBlue), held) << "an undo beneath a held stroke";
  Release(50, 30);
  ASSERT_TRUE(form->RemoteAction("undo"));
  // The undo sent during the stroke was not kept for later: this one takes back the finished
  // stroke and returns to the empty ink after the clear.
  EXPECT_EQ(CountInk(ink(), KeyColor), 64 * 48);
}

TEST_F(RemoteActionTest, CopyAndCopyInkChooseTheSourceWhateverShiftSays) {
  // Each mark is set on one layer without composing, so red appears in the display alone and lime
  // in the ink alone. The clipboard's pixels then tell which layer was copied.
  display().SetPixel(3, 4, clRed);
  ink().SetPixel(5, 6, clLime);
  // With both key states tried, a command that let Shift choose its source would fail in one of
  // the rounds.
  for (bool shift : {false, true}) {
    desktop.shift_down = shift;
    ASSERT_TRUE(form->RemoteAction("copy"));
    ASSERT_TRUE(desktop.clipboard);
    EXPECT_EQ(desktop.clipboard->Pixel(3, 4), clRed);
    ASSERT_TRUE(form->RemoteAction("copy-ink"));
    EXPECT_EQ(desktop.clipboard->Pixel(3, 4), KeyColor);
    EXPECT_EQ(desktop.clipboard->Pixel(5, 6), clLime);
  }
}

TEST_F(RemoteActionTest, SaveAndSaveInkWriteThePictureOrTheInkWhateverShiftSays) {
  desktop.folders = {"/home/ann", "/home/ann/Pictures"};
  display().SetPixel(3, 4, clRed);
  ink().SetPixel(5, 6, clLime);
  // Shift is down for the picture and up for the ink, and neither may change what its command
  // writes.
  desktop.shift_down = true;
  ASSERT_TRUE(form->RemoteAction("save"));
  desktop.shift_down = false;
  ASSERT_TRUE(form->RemoteAction("save-ink"));
  ASSERT_EQ(desktop.written.size(), 2u);
  // The picture is written opaque, while in the ink file the key colour counts as transparent.
  EXPECT_FALSE(desktop.written[0].key_transparent);
  EXPECT_TRUE(canvas_test::SamePixels(*desktop.written[0].picture, display()));
  EXPECT_TRUE(desktop.written[1].key_transparent);
  EXPECT_TRUE(canvas_test::SamePixels(*desktop.written[1].picture, ink()));
  // The second save must not overwrite the first.
  EXPECT_NE(desktop.written[0].path, desktop.written[1].path);
  EXPECT_EQ(desktop.notifications.size(), 2u);
}

TEST_F(RemoteActionTest, QuitAsksTheClosingQuestionAndNoKeepsEverything) {
  desktop.answer_yes = false;
  EXPECT_TRUE(form->RemoteAction("quit"));
  ASSERT_EQ(desktop.questions.size(), 1u);
  // The fake joins the question's text, title and two button labels with bars.
  EXPECT_EQ(desktop.questions[0], "Lumiscribeを終了します。|確認|はい(&Y)|いいえ(&N)");
  EXPECT_FALSE(desktop.closed);
  // The hot key must go on working after a refused quit; it is released when the form closes.
  EXPECT_TRUE(desktop.hot_key_registered);
  desktop.answer_yes = true;
  EXPECT_TRUE(form->RemoteAction("quit"));
  EXPECT_TRUE(desktop.closed);
  EXPECT_FALSE(desktop.hot_key_registered);
}

TEST_F(RemoteActionTest, EveryListedNameIsAnActionAndNoOtherNameDoesAnything) {
  // The listed names include quit, and a yes would close the form in the middle of the loop.
  desktop.answer_yes = false;
  desktop.folders = {"/home/ann"};  // somewhere to save
  for (const std::string& name : TForm1::RemoteActionNames()) EXPECT_TRUE(form->RemoteAction(name)) << name;
  // From browse, a name wrongly taken for a tool would show at once as a mode change, a capture
  // and new transparency settings.
  ASSERT_NO_FATAL_FAILURE(Enter(nmBrowse));
  const auto transitions = desktop.transparency_log.size();
  const int captures = desktop.captures;
  // Near misses in letter case, dashes, underscore and a trailing blank: a name has to match
  // exactly.
  for (const char* name : {"", "Pen", "--pen", "next_mode", "open", "/tmp/picture.png", "quit "})
    EXPECT_FALSE(form->RemoteAction(name)) << name;
  EXPECT_EQ(form->Nmode, nmBrowse);
  EXPECT_EQ(desktop.captures, captures);
  EXPECT_EQ(desktop.transparency_log.size(), transitions);
  // The one question comes from the listed quit; "quit " with its blank asked nothing.
  EXPECT_EQ(desktop.questions.size(), 1u);
}
