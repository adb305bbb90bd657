// The toolbar: dragging it, keeping it inside the window, and the previews of its lists.
#include <algorithm>
#include <cstdint>

#include "core/form.h"

void TForm1::Panel1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  Ldwn = true;
  lbx = X;
  lby = Y;
}

void TForm1::Panel1MouseMove(TObject*, TShiftState, int X, int Y) {
  if (Ldwn) {
    // X and Y are relative to the panel before this move: the grab point stays put.
    Panel1.SetLeft(Panel1.Left() + (std::int64_t{X} - lbx));
    Panel1.SetTop(Panel1.Top() + (std::int64_t{Y} - lby));
  }
  Screen.SetCursor(crDefault);
}

void TForm1::Panel1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  correctPanelposition();
  Ldwn = false;
}

// The client area is the whole window. Each test sees what the ones before it left, so a
// panel larger than the window ends at the right and bottom clamps.
void TForm1::correctPanelposition() {
  if (Panel1.Left() < 0) Panel1.SetLeft(0);
  if (Panel1.Top() < 0) Panel1.SetTop(0);
  if (Panel1.Top() > Height() - Panel1.Height()) Panel1.SetTop(Height() - Panel1.Height());
  if (Panel1.Left() > Width() - Panel1.Width()) Panel1.SetLeft(Width() - Panel1.Width());
}

void TForm1::cbWidthDrawItem(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas& canvas = Control->Canvas();
  const std::int64_t top = Rect.Top, bottom = Rect.Bottom, left = Rect.Left, right = Rect.Right;
  const std::int64_t midY = (top + bottom) / 2;  // truncates toward zero
  if (IsPenMode()) {
    canvas.Pen.Width = Index * 3 + 3;
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(left, midY);
    canvas.LineTo(right, midY);
  } else if (IsEraserMode()) {
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clGray;
    canvas.Brush.SetColor(canvas.Pen.Color);
    canvas.Brush.SetStyle(bsSolid);
    // A symbol of the size, not its true size: the block's height stays inside the entry.
    const std::int64_t s = 2 * (Index * 3 / 2 + 1);
    const std::int64_t midX = (left + right) / 2;
    const std::int64_t vh = std::min(bottom - midY, s);
    const std::int64_t y2 = std::min(midY + vh, bottom - 1);
    canvas.Rectangle(midX - s, midY - vh, midX + s, y2);
  }
}

void TForm1::cbCOlorDrawItem(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState) {
  if (!IsPenMode()) return;
  TCanvas& canvas = Control->Canvas();
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  TBitmap swatch;
  if (!ILbmp.GetBitmap(Index, swatch)) return;  // no such swatch: nothing to show
  // Half-tone swatches show on white; the last keeps its KeyColor squares to tell it
  // apart from plain white.
  if (Index != 15) ReplaceColor(swatch, clWhite);
  canvas.Brush.SetBitmap(&swatch);
  canvas.Rectangle(Rect.Left, std::int64_t{Rect.Top} + 2, Rect.Right, std::int64_t{Rect.Bottom} - 2);
  canvas.Brush.SetBitmap(nullptr);
}
