#include "core/form.h"

void TForm1::ClearInk() {}  // TODO

void TForm1::MakeBitmapImage() {}  // TODO
