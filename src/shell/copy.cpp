#include "core/form.h"

bool TForm1::IsShiftDown() { return {}; }  // TODO

void TForm1::btnSaveClick(TObject* Sender) {}  // TODO
