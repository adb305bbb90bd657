// The ink layer's clearing and the composition of the display picture.
#include <algorithm>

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

namespace {

TCanvasRect Union(const TCanvasRect& a, const TCanvasRect& b) {
  if (a.Left >= a.Right || a.Top >= a.Bottom) return b;
  if (b.Left >= b.Right || b.Top >= b.Bottom) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

}  // namespace

// The display becomes the background with the ink layer's non-KeyColor pixels over it
// (Draw(bmBG) then Draw(bmPen)). Outside what changed since the last composition the
// display holds that already, and only pixels that differ are written and reported.
void TForm1::MakeBitmapImage() {
  TCanvas& display = Image1.Canvas();
  TCanvas& ink = bmPen->Canvas();
  const TBitmap& picture = display.Bitmap();
  const TComposedFrom now{&picture,           bmBG.get(),        bmPen.get(),          bmBG->Generation(),
                          bmBG->Transparent, bmPen->Transparent, bmPen->TransparentColor};
  const TComposedFrom& last = composed_from_;
  const bool in_step = last.display == now.display && last.background == now.background && last.ink == now.ink &&
                       last.background_generation == now.background_generation &&
                       last.background_transparent == now.background_transparent &&
                       last.ink_transparent == now.ink_transparent && last.ink_key == now.ink_key &&
                       display.TrackedAll() && ink.TrackedAll();
  const TCanvasRect area = in_step ? Union(display.TrackedChanges(), ink.TrackedChanges())
                                   : TCanvasRect{0, 0, picture.Width(), picture.Height()};
  display.ComposeLayers(area, *bmBG, *bmPen);
  composed_from_ = now;
  composed_from_.background_generation = bmBG->Generation();
  display.StartTracking();
  ink.StartTracking();
}
