#include "core/form.h"

void TForm1::Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {}  // TODO

void TForm1::Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {}  // TODO

void TForm1::Panel1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {}  // TODO

void TForm1::correctPanelposition() {}  // TODO

void TForm1::cbWidthDrawItem(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState State) {}  // TODO

void TForm1::cbCOlorDrawItem(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState State) {}  // TODO
