#include "core/form.h"

void TForm1::FillStroke() {}  // TODO

void TForm1::FillSegment(TFillList& fill, TPoint A, TPoint B) {}  // TODO

void TForm1::AddFillPoint(TFillList& fill, TCoord x, TCoord y) {}  // TODO

void TForm1::FillRecordedPoints() {}  // TODO
