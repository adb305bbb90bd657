// Start-up, the desktop snapshot, a change of the screen, the hot key's registration and
// closing.
#include <algorithm>

#include "core/form.h"

namespace {

// Resizes b, its pixels kept at their place, and gives every pixel it did not have before
// the colour c. Rows are written directly: the bitmap's canvas keeps its brush and pen for
// a stroke that may be in progress.
void ResizeFilling(TBitmap& b, int width, int height, TColor c) {
  const int old_width = std::min(b.Width(), width), old_height = std::min(b.Height(), height);
  b.SetSize(width, height);
  const TPixel fill = ToPixel(c);
  for (int y = 0; y < height; ++y) {
    TPixel* row = b.ScanLine(y);
    std::fill(row + (y < old_height ? old_width : 0), row + width, fill);
  }
}

}  // namespace

void TForm1::FormCreate(TObject*) {
  SetFullScreen();
  bmBG = std::make_unique<TBitmap>();
  bmBG->SetWidth(Screen.Width());
  bmBG->SetHeight(Screen.Height());
  bmPen = std::make_unique<TBitmap>();
  bmPen->SetWidth(Screen.Width());
  bmPen->SetHeight(Screen.Height());
  ClearInk();
  InkHistory.Reset(*bmPen);
  // The window is not on screen yet, so it needs no hiding for this first snapshot. A
  // failed one is reported once the form is complete: the window must still work.
  events_.DeferFailure([this] { GetDesktopImagesub(); });
  Maskbm = std::make_unique<TBitmap>();
  Mergebm = std::make_unique<TBitmap>();
  isSolid = true;
  bmloope = std::make_unique<TBitmap>();
  Image2.SetWidth(250);
  Image2.SetHeight(200);
  bmloope->SetWidth(Image2.Width() / 2);
  bmloope->SetHeight(Image2.Height() / 2);
  Screen.LoadCursor(crPen, "CURSOR3");
  Screen.LoadCursor(crEraser, "CURSOR2");
  SetFormStyle(fsStayOnTop);
  ClrTime = 0;
  ModeInit();
  SetKey();
  SetDoubleBuffered(true);
}

void TForm1::FormShow(TObject*) {
  // A failed snapshot is reported after the display is composed from the background the
  // form already holds: the window must not show a blank picture meanwhile.
  events_.DeferFailure([this] { GetDesktopImage(); });
  MakeBitmapImage();
}

void TForm1::SetFullScreen() {
  SetBorderStyle(bsNone);
  SetHeight(Screen.Height());
  SetWidth(Screen.Width());
  SetTop(0);
  SetLeft(0);
  // The picture fills the whole client area, which is the whole window.
  Image1.SetBounds(0, 0, Width(), Height());
}

// Everything drawn keeps its place; what the larger screen adds holds no ink and shows what
// the mode shows beneath the ink: the live desktop in browse mode (the background KeyColor
// there), a fresh snapshot in pen and eraser mode, where the old one is of a screen that is
// gone. A smaller screen cuts the surfaces down. The toolbar comes back inside the window.
void TForm1::FormScreenChanged(TObject*) {
  const int width = Screen.Width(), height = Screen.Height();
  // No screen for the moment (every output off): everything stays for its return.
  if (width <= 0 || height <= 0) return;
  SetFullScreen();
  ResizeFilling(*bmPen, width, height, KeyColor);
  // A stroke held across the change draws on before its release records it, which would
  // hide the cut from the history.
  InkHistory.WrittenAroundCanvas();
  Image1.Picture().SetSize(width, height);
  if (IsBrowseMode()) {
    ResizeFilling(*bmBG, width, height, KeyColor);
  } else {
    // Where the snapshot fails the background keeps its picture, white beyond it, and the
    // failure is reported once the window covers the screen again.
    bmBG->SetSize(width, height);
    events_.DeferFailure([this] { GetDesktopImage(); });
  }
  MakeBitmapImage();
  correctPanelposition();
}

void TForm1::GetDesktopImagesub() {
  TBitmap shot;
  shot.SetWidth(Screen.Width());
  shot.SetHeight(Screen.Height());
  desktop_.CaptureScreen(shot);
  // The background takes the captured pixels over without a second copy; on a failure
  // above it keeps its earlier picture.
  bmBG->TakeOver(shot);
}

void TForm1::GetDesktopImage() {
  WithWindowAway([this] { GetDesktopImagesub(); });
}

void TForm1::CaptureBeneathWindow(TBitmap& shot) {
  WithWindowAway([&] { desktop_.CaptureScreen(shot); });
}

void TForm1::WithWindowAway(const std::function<void()>& read) {
  SetAlphaBlendValue(0);
  SetAlphaBlend(true);  // fully transparent: out of the way of the capture
  Refresh();
  // Whatever the capture does, the window must come back and the ink layer must keep
  // its see-through mark, or the window would stay invisible and every later
  // composition would cover the background with KeyColor.
  auto restore = [this] {
    SetAlphaBlend(false);
    bmPen->Transparent = true;
    bmPen->TransparentColor = KeyColor;
  };
  try {
    read();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TForm1::SetKey() { desktop_.RegisterHotKey(kHotKeyId); }

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = desktop_.AskYesNo("Lumiscribeを終了します。", "確認", "はい(&Y)", "いいえ(&N)");
  if (CanClose) desktop_.UnregisterHotKey(kHotKeyId);
}

void TForm1::btnQuitClick(TObject*) { Close(); }
