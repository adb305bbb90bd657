/*
 * Runs the drawing core inside the test, on a fake desktop filled with a given screen, so that it
 * can be fed the same mouse events as the real program. The constructor copies the screen in
 * before it creates and shows the form. Mouse calls go straight to the form's Image1, and results
 * come back as Image copies that later events do not alter.
 */
#include "harness/core_model.h"

#include <cstdint>

namespace e2e {

Image ToImage(const TBitmap& b) {
  Image img(b.Width(), b.Height());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) img.Set(x, y, b.Pixel(x, y));
  return img;
}

CoreModel::CoreModel(const Image& screen) {
  desktop_.screen_width = screen.width;
  desktop_.screen_height = screen.height;
  desktop_.screen.SetSize(screen.width, screen.height);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) desktop_.screen.SetPixel(x, y, screen.At(x, y));
  form_ = std::make_unique<TForm1>(desktop_);
  form_->FormCreate(form_.get());
  form_->FormShow(form_.get());
}

void CoreModel::Down(TMouseButton b, int x, int y) { form_->Image1.MouseDown(b, 0, x, y); }
void CoreModel::Move(int x, int y, TShiftState held) { form_->Image1.MouseMove(held, x, y); }
void CoreModel::Up(TMouseButton b, int x, int y) { form_->Image1.MouseUp(b, 0, x, y); }
Image CoreModel::Picture() { return ToImage(form_->Image1.Picture()); }
Image CoreModel::Ink() { return ToImage(*form_->bmPen); }

Image CoreModel::Screen() {
  Image out = Picture();
  const TImage& loupe = form_->Image2;
  if (!loupe.Visible()) return out;
  const Image enlarged = ToImage(form_->Image2.Picture());
  for (int y = 0; y < enlarged.height; ++y)
    for (int x = 0; x < enlarged.width; ++x) {
      // The loupe may hang over an edge, and what falls outside is dropped: with Left at -20 its
      // first 20 columns are skipped.
      const std::int64_t sx = loupe.Left() + x, sy = loupe.Top() + y;
      if (sx >= 0 && sy >= 0 && sx < out.width && sy < out.height)
        out.Set(static_cast<int>(sx), static_cast<int>(sy), enlarged.At(x, y));
    }
  return out;
}

// This changes only what the fake desktop reports. Move does not add these keys itself, so a
// caller passes HeldKeys() as its held argument.
void CoreModel::HoldKeys(bool shift, bool ctrl) {
  desktop_.shift_down = shift;
  desktop_.ctrl_down = ctrl;
}

TShiftState CoreModel::HeldKeys() const {
  return (desktop_.shift_down ? ssShift : 0) | (desktop_.ctrl_down ? ssCtrl : 0);
}

}  // namespace e2e
