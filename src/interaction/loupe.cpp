#include "core/form.h"

bool TForm1::IsCtrlDown() { return {}; }  // TODO

void TForm1::ShowLoupe(int X, int Y) {}  // TODO
