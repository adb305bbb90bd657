#include "core/form.h"

void TForm1::SetBrowseMode() {}  // TODO

void TForm1::SetPenMode() {}  // TODO

void TForm1::SetEraserMode() {}  // TODO

void TForm1::ApplyMode() {}  // TODO

void TForm1::NextMode() {}  // TODO

void TForm1::SwapTool() {}  // TODO

void TForm1::ModeInit() {}  // TODO

void TForm1::UpdateCursor() {}  // TODO

void TForm1::WMHotKey(const TMessage& Msg) {}  // TODO

void TForm1::bbTransClick(TObject* Sender) {}  // TODO

void TForm1::btnPenClick(TObject* Sender) {}  // TODO

void TForm1::btnclrClick(TObject* Sender) {}  // TODO

void TForm1::cbWidthChange(TObject* Sender) {}  // TODO
