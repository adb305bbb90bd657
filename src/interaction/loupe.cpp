// The loupe: while Ctrl is held, the display picture around the pointer at twice its size.
#include <cstdint>

#include "core/form.h"

bool TForm1::IsCtrlDown() { return desktop_.IsKeyDown(TKey::Ctrl); }

namespace {

// Where the grab reaches past the display picture there is nothing to show. That part is
// filled black, as a screen is past its edge: never KeyColor, so it does not turn
// see-through in browse mode, and no pixels of an earlier grab linger there.
constexpr TColor kBeyondPicture = clBlack;

bool BlockInside(const TBitmap& picture, std::int64_t left, std::int64_t top, std::int64_t w,
                 std::int64_t h) {
  return left >= 0 && top >= 0 && left + w <= picture.Width() && top + h <= picture.Height();
}

}  // namespace

void TForm1::ShowLoupe(int X, int Y) {
  if (!IsCtrlDown()) {
    Image2.SetVisible(false);
    return;
  }
  Image2.SetVisible(true);
  // 64-bit: any 32-bit pointer position minus half a size must not overflow.
  const std::int64_t x = X, y = Y;
  Image2.SetLeft(x - Image2.Width() / 2);
  Image2.SetTop(y - Image2.Height() / 2);

  // Enabled only while its picture is redrawn; outside this handler it never takes input.
  Image2.SetEnabled(true);

  const TBitmap& picture = Image1.Picture();
  const std::int64_t w = bmloope->Width(), h = bmloope->Height();
  const std::int64_t grab_left = x - w / 2, grab_top = y - h / 2;
  TCanvas& grab = bmloope->Canvas();
  if (!BlockInside(picture, grab_left, grab_top, w, h)) {
    grab.Brush.SetColor(kBeyondPicture);
    grab.Brush.SetStyle(bsSolid);
    grab.FillRect({0, 0, w, h});
  }
  grab.BitBlt(0, 0, w, h, picture, grab_left, grab_top);

  TCanvas& loupe = Image2.Canvas();
  loupe.StretchDraw({0, 0, Image2.Width(), Image2.Height()}, *bmloope);
  loupe.Brush.SetStyle(bsClear);
  loupe.Rectangle(0, 0, Image2.Width(), Image2.Height());

  Image2.SetEnabled(false);
}
