// The ink layer's clearing and the composition of the display picture.
#include "core/form.h"

void TForm1::ClearInk() {
  TCanvas& ink = bmPen->Canvas();
  ink.Pen.Color = KeyColor;
  ink.Pen.Style = psSolid;
  // The mode is pmCopy after every release; set it anyway so that the layer is cleared
  // whatever state a canvas was left in.
  ink.Pen.Mode = pmCopy;
  ink.Brush.SetBitmap(nullptr);
  ink.Brush.SetColor(KeyColor);
  ink.Brush.SetStyle(bsSolid);
  ink.Rectangle(0, 0, bmPen->Width(), bmPen->Height());
}

// The display becomes the background with the ink layer's non-KeyColor pixels over it.
void TForm1::MakeBitmapImage() {
  // Draw(bmBG) then Draw(bmPen), in one sweep over memory.
  Image1.Canvas().DrawLayers(0, 0, *bmBG, *bmPen);
}
