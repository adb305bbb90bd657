// Undo and redo of the ink: strokes and clears, in the order they were made.
#include "core/form.h"

std::uint64_t TForm1::RecordInkChange() { return bmPen ? InkHistory.Record(*bmPen) : 0; }

// A stroke in progress is no change yet: undoing or redoing beneath it would leave half a
// stroke on the layer, so the keys do nothing until its release. The display is composed
// after each tile that comes back: composing the change's whole bounds at once would redo
// the whole screen for one diagonal stroke.
void TForm1::Undo() {
  if (LBtnDwn || !bmPen) return;
  RecordInkChange();
  if (InkHistory.Undo([this](const TCanvasRect&) { MakeBitmapImage(); })) MakeBitmapImage();
}

void TForm1::Redo() {
  if (LBtnDwn || !bmPen) return;
  // A change not yet kept drops what could be redone, as any new change does.
  RecordInkChange();
  if (InkHistory.Redo([this](const TCanvasRect&) { MakeBitmapImage(); })) MakeBitmapImage();
}
