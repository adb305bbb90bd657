// Pen and eraser strokes made from pointer input on the picture.
#include "core/form.h"

namespace {
constexpr std::uint32_t kClickGuardMs = 200;
}

int TForm1::PenRadius() const { return Pindex * 3 / 2 + 3; }
int TForm1::EraserRadius() const { return Eindex * 5 + 3; }

void TForm1::SetCanvas(TCanvas& Acanvas) {
  Acanvas.Brush.SetBitmap(nullptr);
  Acanvas.Brush.SetColor(PColor);
  Acanvas.Brush.SetStyle(bsSolid);
  Acanvas.Pen.Color = PColor;
  if (isSolid) {
    Acanvas.Pen.Style = psSolid;
    Acanvas.Pen.Width = 2 * PenRadius();
    Acanvas.Pen.Mode = pmCopy;
    return;
  }
  Acanvas.Pen.Width = 0;
  Acanvas.Pen.Style = psClear;
  Acanvas.Pen.Mode = pmCopy;
  ILbmp.GetBitmap(cbCOlor.ItemIndex(), *Maskbm);
  ILbmp.GetBitmap(cbCOlor.ItemIndex(), *Mergebm);
  ReplaceColor(*Maskbm, clWhite);
  ReplaceColor(*Mergebm, clBlack);
}

void TForm1::ResetCanvas(TCanvas& Acanvas) {
  Acanvas.Pen.Mode = pmCopy;
  Acanvas.Brush.SetBitmap(nullptr);
  Acanvas.Brush.SetStyle(bsSolid);
}

void TForm1::DrawPenDot(TCanvas& canvas, int x, int y) {
  if (!strokeIsSolid) {
    StampPattern(canvas, x, y);
    return;
  }
  const TCoord r = PenRadius();
  canvas.Pen.Width = 0;
  canvas.Ellipse(x - r, y - r, x + r, y + r);
  canvas.Pen.Width = 2 * PenRadius();
}

void TForm1::DrawPenTo(TCanvas& canvas, int x, int y) {
  if (strokeIsSolid)
    canvas.LineTo(x, y);
  else
    StampPattern(canvas, x, y);
}

// A two-pixel outline of the eraser square on the display: black outside, white inside.
void TForm1::DrawEraserFrame(int x, int y) {
  const TCoord e = EraserRadius();
  TCanvas& display = Image1.Canvas();
  display.Brush.SetColor(clWhite);
  display.FrameRect({x - e + 1, y - e + 1, x + e - 1, y + e - 1});
  display.Brush.SetColor(clBlack);
  display.FrameRect({x - e, y - e, x + e, y + e});
  bx = x;
  by = y;
  strokeFrameShown = true;
}

void TForm1::EraseAt(TCoord x, TCoord y) {
  const TCoord e = EraserRadius();
  Image1.Canvas().BitBlt(x - e, y - e, 2 * e, 2 * e, *bmBG, x - e, y - e);
  TCanvas& ink = bmPen->Canvas();
  ink.Brush.SetStyle(bsSolid);
  ink.Brush.SetColor(KeyColor);
  ink.FillRect({x - e, y - e, x + e, y + e});
}

void TForm1::AddPlotPoint(int x, int y) {
  if (PlotPointCount == kPointCapacity) FillRecordedPoints();
  plotPoint[PlotPointCount] = {x, y};
  ++PlotPointCount;
}

void TForm1::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  PlotPointCount = 0;
  LBtnDwn = Button == mbLeft;
  if (!LBtnDwn) return;
  strokeFrameShown = false;
  if (IsPenMode()) {
    PreparePen();
    // The second press of a double click comes right after the clear: it draws nothing, and
    // its line goes on from where the double click's first click drew, if that click drew
    // one (strokePenStarted as that click left it; the toolbar's clear drops it).
    const std::uint32_t elapsed = desktop_.GetTickCount() - ClrTime;
    if (elapsed < kClickGuardMs) return;
    DrawPenDot(Image1.Canvas(), X, Y);
    DrawPenDot(bmPen->Canvas(), X, Y);
    StartPenLine(X, Y);
    AddPlotPoint(X, Y);
  } else {
    strokePenStarted = false;
    if (IsEraserMode()) {
      DrawEraserFrame(X, Y);
      AddPlotPoint(X, Y);
    }
  }
}

// The canvases prepared for the pen with the current swatch, whose kind the stroke keeps:
// at a pen press, and for the pen taken up during a stroke.
void TForm1::PreparePen() {
  strokeIsSolid = isSolid;
  SetCanvas(Image1.Canvas());
  SetCanvas(bmPen->Canvas());
}

// The pen's line starts at this point, on both surfaces.
void TForm1::StartPenLine(int x, int y) {
  Image1.Canvas().MoveTo(x, y);
  bmPen->Canvas().MoveTo(x, y);
  strokePenStarted = true;
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int X, int Y) {
  UpdateCursor();
  if (LBtnDwn) {
    if (IsPenMode()) {
      // The pen taken up during the stroke (after another tool acted, or a press right
      // after the toolbar's clear, which draws nothing) starts its line here.
      if (!strokePenStarted) {
        PreparePen();
        StartPenLine(X, Y);
      }
      DrawPenTo(Image1.Canvas(), X, Y);
      DrawPenTo(bmPen->Canvas(), X, Y);
      AddPlotPoint(X, Y);
    } else {
      strokePenStarted = false;
      if (IsEraserMode()) {
        if (strokeFrameShown) EraseAt(bx, by);
        DrawEraserFrame(X, Y);
        AddPlotPoint(X, Y);
      }
    }
  }
  ShowLoupe(X, Y);
}

void TForm1::Image1MouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (LBtnDwn) {
    if (IsPenMode()) {
      if (!strokePenStarted) PreparePen();
      if (!strokeIsSolid) FillStroke();
    } else if (IsEraserMode()) {
      FillStroke();
      if (strokeFrameShown) EraseAt(bx, by);
      Refresh();
    }
    LBtnDwn = false;
  } else if (Button == mbRight) {
    SwapTool();
  }
  ResetCanvas(Image1.Canvas());
  ResetCanvas(bmPen->Canvas());
  MakeBitmapImage();
  releaseChange = RecordInkChange();
}

// The canvases' pen position is where the double click's first click drew, right beside the
// press to come: a line dragged from that press starts there.
void TForm1::Image1DblClick(TObject* Sender) {
  if (IsBrowseMode()) return;
  // The first click of the double click is part of the clear: undoing the clear shows the
  // ink as it was before the double click.
  if (releaseChange != 0 && InkHistory.LastId() == releaseChange) InkHistory.DiscardLast();
  const bool firstClickDrewALine = strokePenStarted;
  btnclrDblClick(Sender);
  strokePenStarted = firstClickDrewALine;
}

// Every clear of the ink comes here, and is a change of its own. After the toolbar's clear
// the pen position is where some earlier stroke ended, anywhere on the screen: a line from a
// press that the click guard swallows starts at its first move.
void TForm1::btnclrDblClick(TObject*) {
  RecordInkChange();
  ClearInk();
  RecordInkChange();
  MakeBitmapImage();
  ClrTime = desktop_.GetTickCount();
  strokePenStarted = false;
}
