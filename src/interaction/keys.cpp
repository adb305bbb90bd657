// Keys pressed while the window has the keyboard.
#include "core/form.h"

// Runs undo, redo or save for exact Ctrl chords, then zeroes Key, which TForm::KeyDown reads as
// taken; other keys return first and stay unhandled.
void TForm1::FormKeyDown(TObject*, TKeyCode& Key, TShiftState Shift) {
  const TShiftState held = Shift & (ssShift | ssAlt | ssCtrl);
  if (held == ssCtrl && Key == vkZ) {
    Undo();
  } else if ((held == (ssCtrl | ssShift) && Key == vkZ) || (held == ssCtrl && Key == vkY)) {
    Redo();
  } else if (held == ssCtrl && Key == vkS) {
    SavePicture(false);
  } else if (held == (ssCtrl | ssShift) && Key == vkS) {
    SavePicture(true);
  } else {
    return;
  }
  Key = 0;
}
