// The copy button: the picture, or with Shift the ink alone, onto the clipboard.
#include <stdexcept>
#include <string>

#include "core/form.h"

bool TForm1::IsShiftDown() { return desktop_.IsKeyDown(TKey::Shift); }

// Shift is read now, when the click is handled, not when the button went down.
void TForm1::btnSaveClick(TObject*) { CopyPicture(IsShiftDown()); }

void TForm1::CopyPicture(bool inkOnly) {
  const TBitmap& source = inkOnly ? *bmPen : Image1.Picture();
  try {
    Clipboard.Assign(source);
  } catch (const ClipboardError& e) {
    throw std::runtime_error(std::string("クリップボード ") + e.what() + " を開けません");
  }
}
