// Start-up, the desktop snapshot, the hot key's registration and closing.
#include <exception>

#include "core/form.h"

void TForm1::FormCreate(TObject*) {
  SetFullScreen();
  bmBG = std::make_unique<TBitmap>();
  bmBG->SetWidth(Screen.Width());
  bmBG->SetHeight(Screen.Height());
  bmPen = std::make_unique<TBitmap>();
  bmPen->SetWidth(Screen.Width());
  bmPen->SetHeight(Screen.Height());
  ClearInk();
  // The window is not on screen yet, so it needs no hiding for this first snapshot. A
  // failed one is reported once the form is complete: the window must still work.
  std::exception_ptr snapshot_failure;
  try {
    GetDesktopImagesub();
  } catch (...) {
    snapshot_failure = std::current_exception();
  }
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
  if (snapshot_failure) std::rethrow_exception(snapshot_failure);
}

void TForm1::FormShow(TObject*) {
  // A failed snapshot is reported after the display is composed from the background the
  // form already holds: the window must not show a blank picture meanwhile.
  std::exception_ptr snapshot_failure;
  try {
    GetDesktopImage();
  } catch (...) {
    snapshot_failure = std::current_exception();
  }
  MakeBitmapImage();
  if (snapshot_failure) std::rethrow_exception(snapshot_failure);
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
    GetDesktopImagesub();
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
