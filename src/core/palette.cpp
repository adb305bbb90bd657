// The 16 pen swatches, the choice of one, and the half-tone stamp.
#include "core/palette.h"

#include <array>

#include "core/form.h"

TColor SwatchColor(int index) {
  static constexpr std::array<TColor, 8> kColors = {clBlue, clAqua,    clLime,  clYellow,
                                                    clRed,  clFuchsia, clBlack, clWhite};
  return kColors[static_cast<std::size_t>(index) % kColors.size()];
}

void LoadSwatches(TImageList& list) {
  TBitmap swatch(kSwatchSize, kSwatchSize);
  for (int index = 0; index < kSwatchCount; ++index) {
    const bool half_tone = index >= 8;
    for (int y = 0; y < kSwatchSize; ++y)
      for (int x = 0; x < kSwatchSize; ++x)
        swatch.SetPixel(x, y, half_tone && (x + y) % 2 != 0 ? KeyColor : SwatchColor(index));
    list.Add(swatch);
  }
}

void ReplaceColor(TBitmap& b, TColor c) {
  const int width = b.Width();
  for (int x = 0; x < width; ++x) {
    const int height = b.Height();
    for (int y = 0; y < height; ++y)
      if (b.Pixel(x, y) == KeyColor) b.SetPixel(x, y, c);
  }
}

void TForm1::cbColorChange(TObject*) {
  TBitmap probe;
  ILbmp.GetBitmap(cbCOlor.ItemIndex(), probe);
  PColor = probe.Pixel(4, 4);
  isSolid = probe.Pixel(4, 4) == probe.Pixel(4, 5);
}

// Two fills of the same disc: the mask pattern ANDed in, then the merge pattern ORed
// in. Swatch pixels replace what is below; the KeyColor pixels between them keep it.
void TForm1::StampPattern(TCanvas& canvas, TCoord x, TCoord y) {
  const TCoord r = PenRadius() + 1;
  canvas.Pen.Mode = pmMask;
  canvas.Brush.SetBitmap(Maskbm.get());
  canvas.Ellipse(x - r, y - r, x + r, y + r);
  canvas.Pen.Mode = pmMerge;
  canvas.Brush.SetBitmap(Mergebm.get());
  canvas.Ellipse(x - r, y - r, x + r, y + r);
}
