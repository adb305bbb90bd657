/*
 * Compares the form's controls, indexes and bitmaps with one another and ends the process at the
 * first rule that does not hold. CheckAlways applies after any event, while the other checks hold
 * only after the event they are meant for, so the caller must pick the right moment.
 * CheckAfterRelease and CheckInkCleared test their own condition first, then hand over to
 * CheckDisplayComposed for the pixels on screen. Since Fail does not return, each test may rely on
 * those before it.
 */
#include "form_invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/palette.h"

namespace {

// KeyColor marks a pixel without ink, so it is accepted beside the eight swatch colours.
bool IsInkColor(TColor c) {
  if (c == KeyColor) return true;
  for (int i = 0; i < 8; ++i)
    if (c == SwatchColor(i)) return true;
  return false;
}

}  // namespace

void FormInvariants::Fail(const std::string& rule) {
  // events_ refers to the caller's string, so the text printed includes whatever was appended
  // since construction; that string must outlive this object.
  std::fprintf(stderr, "\n*** invariant broken: %s\n*** events:\n%s\n", rule.c_str(), events_.c_str());
  std::abort();
}

void FormInvariants::CheckAlways() {
  // Each bool adds 0 or 1, so a sum of 0 means no mode and 2 or 3 means overlapping modes.
  const int modes = form_.IsBrowseMode() + form_.IsPenMode() + form_.IsEraserMode();
  if (modes != 1) Fail("exactly one of browse, pen and eraser mode (Nmode=" + std::to_string(form_.Nmode) + ")");

  const int down = form_.bbtrans.Down() + form_.btnPen.Down() + form_.btnclr.Down();
  if (down != 1) Fail("exactly one mode button down (" + std::to_string(down) + " are)");
  if (form_.bbtrans.Down() != form_.IsBrowseMode() || form_.btnPen.Down() != form_.IsPenMode() ||
      form_.btnclr.Down() != form_.IsEraserMode())
    Fail("the button down matches the mode");
  if (form_.btnsave.Down()) Fail("the copy button never stays down");

  // Equality is the failure here: enabled must be the opposite of browse mode.
  if (form_.cbWidth.Enabled() == form_.IsBrowseMode()) Fail("width list enabled exactly outside browse mode");
  if (form_.cbCOlor.Enabled() != form_.IsPenMode()) Fail("swatch list enabled exactly in pen mode");
  if (form_.Pindex < 0 || form_.Pindex > 4 || form_.Eindex < 0 || form_.Eindex > 4)
    Fail("width indexes within 0..4 (Pindex=" + std::to_string(form_.Pindex) +
         ", Eindex=" + std::to_string(form_.Eindex) + ")");
  if (form_.IsPenMode() && form_.cbWidth.ItemIndex() != form_.Pindex)
    Fail("the width list shows the pen's index in pen mode");
  if (form_.IsEraserMode() && form_.cbWidth.ItemIndex() != form_.Eindex)
    Fail("the width list shows the eraser's index in eraser mode");
  // A count equal to kPointCapacity is a full record and still valid.
  if (form_.PlotPointCount < 0 || form_.PlotPointCount > kPointCapacity) Fail("the point record within its capacity");

  if (form_.TransparentColor() != form_.IsBrowseMode()) Fail("the colour key is on exactly in browse mode");
  if (form_.IsBrowseMode() && form_.TransparentColorValue() != KeyColor) Fail("the colour key is KeyColor");
  if (form_.AlphaBlend() && form_.AlphaBlendValue() == 0) Fail("the window is not left invisible");
  // Holding the key is not demanded once the form has closed or when the desktop marks the key as
  // taken.
  if (!desktop_.closed && !desktop_.hot_key_taken && !desktop_.hot_key_registered)
    Fail("the hot key is held until closing is confirmed");

  const TBitmap& ink = *form_.bmPen;
  for (int y = 0; y < ink.Height(); ++y)
    for (int x = 0; x < ink.Width(); ++x)
      if (!IsInkColor(ink.Pixel(x, y)))
        Fail("the ink layer holds only swatch colours and KeyColor (pixel " + std::to_string(x) + "," +
             std::to_string(y) + ")");

  // With KeyColor as the transparent colour, any other background pixel would hide the desktop in
  // browse mode.
  if (form_.IsBrowseMode()) {
    const TBitmap& bg = *form_.bmBG;
    for (int y = 0; y < bg.Height(); ++y)
      for (int x = 0; x < bg.Width(); ++x)
        if (bg.Pixel(x, y) != KeyColor) Fail("the background is all KeyColor in browse mode");
  }
}

void FormInvariants::CheckAfterRelease() {
  if (form_.LBtnDwn) Fail("no stroke in progress after a release");
  CheckDisplayComposed("a release");
}

void FormInvariants::CheckDisplayComposed(const char* after) {
  TBitmap& display = form_.Image1.Picture();
  const TBitmap& ink = *form_.bmPen;
  const TBitmap& bg = *form_.bmBG;
  // The three surfaces may differ in size; the smallest width and height keep every Pixel call in
  // range.
  const int w = std::min({display.Width(), ink.Width(), bg.Width()});
  const int h = std::min({display.Height(), ink.Height(), bg.Height()});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor i = ink.Pixel(x, y);
      if (display.Pixel(x, y) != (i == KeyColor ? bg.Pixel(x, y) : i))
        Fail(std::string("the display is the background with the ink over it after ") + after + " (pixel " +
             std::to_string(x) + "," + std::to_string(y) + ")");
    }
}

void FormInvariants::CheckInkCleared(const char* after) {
  const TBitmap& ink = *form_.bmPen;
  for (int y = 0; y < ink.Height(); ++y)
    for (int x = 0; x < ink.Width(); ++x)
      if (ink.Pixel(x, y) != KeyColor) Fail(std::string("no ink left after ") + after);
  // With the ink all KeyColor, this amounts to requiring that the display equal the background.
  CheckDisplayComposed(after);
}

bool FormInvariants::SameInk(const TBitmap& expected) const {
  const TBitmap& ink = *form_.bmPen;
  // Different sizes count as different ink, and equal sizes keep the reads from expected in range.
  if (ink.Width() != expected.Width() || ink.Height() != expected.Height()) return false;
  for (int y = 0; y < ink.Height(); ++y)
    for (int x = 0; x < ink.Width(); ++x)
      if (ink.Pixel(x, y) != expected.Pixel(x, y)) return false;
  return true;
}

void FormInvariants::CheckSameInk(const TBitmap& expected, const char* rule) {
  if (!SameInk(expected)) Fail(rule);
}

void FormInvariants::CheckCursorFollowsMode() {
  const int expected = form_.IsBrowseMode() ? crDefault : form_.IsEraserMode() ? crEraser : crPen;
  if (form_.Screen.Cursor() != expected) Fail("the cursor over the picture follows the mode");
}

void FormInvariants::CheckPanelInside() {
  // Widened to 64 bits before subtracting, so extreme window sizes cannot overflow int.
  const std::int64_t max_left = std::int64_t{form_.Width()} - form_.Panel1.Width();
  const std::int64_t max_top = std::int64_t{form_.Height()} - form_.Panel1.Height();
  const TPanel& p = form_.Panel1;
  // A negative position is wrong only if the toolbar fits. With a window 200 wide and a toolbar
  // 265 wide, max_left is -65: Left of -65 passes, but 0 fails.
  if (p.Left() > max_left || p.Top() > max_top || (p.Left() < 0 && max_left >= 0) || (p.Top() < 0 && max_top >= 0))
    Fail("the toolbar is back inside the window after a drag");
}
