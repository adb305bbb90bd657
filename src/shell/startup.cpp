#include "core/form.h"

void TForm1::FormCreate(TObject* Sender) {}  // TODO

void TForm1::FormShow(TObject* Sender) {}  // TODO

void TForm1::FormCloseQuery(TObject* Sender, bool& CanClose) {}  // TODO

void TForm1::SetFullScreen() {}  // TODO

void TForm1::GetDesktopImagesub() {}  // TODO

void TForm1::GetDesktopImage() {}  // TODO

void TForm1::SetKey() {}  // TODO

void TForm1::btnQuitClick(TObject* Sender) {}  // TODO
