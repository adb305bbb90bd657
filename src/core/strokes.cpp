#include "core/form.h"

int TForm1::PenRadius() const { return {}; }  // TODO

int TForm1::EraserRadius() const { return {}; }  // TODO

void TForm1::SetCanvas(TCanvas& Acanvas) {}  // TODO

void TForm1::ResetCanvas(TCanvas& Acanvas) {}  // TODO

void TForm1::DrawPenDot(TCanvas& canvas, int x, int y) {}  // TODO

void TForm1::DrawPenTo(TCanvas& canvas, int x, int y) {}  // TODO

void TForm1::DrawEraserFrame(int x, int y) {}  // TODO

void TForm1::EraseAt(TCoord x, TCoord y) {}  // TODO

void TForm1::AddPlotPoint(int x, int y) {}  // TODO

void TForm1::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {}  // TODO

void TForm1::Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {}  // TODO

void TForm1::Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {}  // TODO

void TForm1::Image1DblClick(TObject* Sender) {}  // TODO

void TForm1::btnclrDblClick(TObject* Sender) {}  // TODO
