// The three modes, every trigger that changes them, and what a change does to the
// window, the background and the toolbar.
#include "core/form.h"

void TForm1::SetBrowseMode() {
  Nmode = nmBrowse;
  ApplyMode();
}

void TForm1::SetPenMode() {
  Nmode = nmPen;
  ApplyMode();
}

void TForm1::SetEraserMode() {
  Nmode = nmEraser;
  ApplyMode();
}

void TForm1::ApplyMode() {
  if (IsBrowseMode()) {
    SetTransparentColorValue(KeyColor);
    SetTransparentColor(true);
    TCanvas& background = bmBG->Canvas();
    background.Brush.SetColor(KeyColor);
    background.Brush.SetStyle(bsSolid);
    background.FillRect({0, 0, bmBG->Width(), bmBG->Height()});
    MakeBitmapImage();
    bbtrans.SetDown(true);
  } else {
    // The colour key, not the previous mode, tells whether browse is being left.
    if (TransparentColor()) {
      SetTransparentColor(false);
      // A failed snapshot must not leave the toolbar showing the old mode: the change
      // completes, then the failure is reported.
      events_.DeferFailure([this] { GetDesktopImage(); });
      MakeBitmapImage();
      // The window covers the screen opaque again: typed keys must reach it, not a window
      // that the user clicked while browsing and can no longer see.
      SetFocus();
    }
    if (IsPenMode()) {
      btnPen.SetDown(true);
      cbWidth.SetItemIndex(Pindex);
    } else {
      btnclr.SetDown(true);
      cbWidth.SetItemIndex(Eindex);
    }
  }
  cbWidth.SetEnabled(!IsBrowseMode());
  cbCOlor.SetEnabled(IsPenMode());
}

void TForm1::NextMode() {
  if (IsBrowseMode())
    SetPenMode();
  else if (IsPenMode())
    SetEraserMode();
  else
    SetBrowseMode();
}

void TForm1::SwapTool() {
  if (IsPenMode())
    SetEraserMode();
  else
    SetPenMode();
}

void TForm1::ModeInit() {
  PColor = clBlue;
  Pindex = 1;
  Eindex = 3;
  cbWidth.SetItemIndex(Pindex);
  // Selecting the swatch fires no change handler, so swatch 0's colour and kind are set here.
  cbCOlor.SetItemIndex(0);
  isSolid = true;
  SetPenMode();
}

void TForm1::UpdateCursor() {
  if (IsBrowseMode())
    Screen.SetCursor(crDefault);
  else if (IsEraserMode())
    Screen.SetCursor(crEraser);
  else
    Screen.SetCursor(crPen);
}

void TForm1::WMHotKey(const TMessage& Msg) {
  if (Msg.WParam == kHotKeyId) NextMode();
}

void TForm1::bbTransClick(TObject*) { SetBrowseMode(); }

void TForm1::btnPenClick(TObject*) { SetPenMode(); }

void TForm1::btnclrClick(TObject*) { SetEraserMode(); }

// Only the current tool's index takes the choice; the other tool keeps its own.
void TForm1::cbWidthChange(TObject*) {
  if (IsPenMode())
    Pindex = cbWidth.ItemIndex();
  else if (IsEraserMode())
    Eindex = cbWidth.ItemIndex();
}
