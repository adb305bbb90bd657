// Actions asked of the running program by another process (a second start, a desktop
// shortcut): each does what its button, key or double click does.
#include <utility>

#include "core/form.h"

namespace {

// Unlike a double click, a clear can come while a stroke is held: the stroke goes on from its
// next point, with the canvases prepared afresh and none of the cleared points left for the
// gap filling of its release to draw again.
void ClearDuringAnyStroke(TForm1& f) {
  f.btnclrDblClick(&f.btnclr);
  if (!f.LBtnDwn) return;
  f.strokePenStarted = false;
  f.strokeFrameShown = false;
  f.PlotPointCount = 0;
}

// A second start shows a fresh picture of the desktop, as a first one would, and the keys go
// to the window (leaving browse mode asks for them itself).
void Activate(TForm1& f) {
  if (f.IsBrowseMode())
    f.btnPenClick(&f.btnPen);
  else
    f.SetFocus();
}

using Action = void (*)(TForm1&);
const std::pair<const char*, Action> kActions[] = {
    {"next-mode", [](TForm1& f) { f.NextMode(); }},
    {"pen", [](TForm1& f) { f.btnPenClick(&f.btnPen); }},
    {"eraser", [](TForm1& f) { f.btnclrClick(&f.btnclr); }},
    {"browse", [](TForm1& f) { f.bbTransClick(&f.bbtrans); }},
    {"clear", ClearDuringAnyStroke},
    {"undo", [](TForm1& f) { f.Undo(); }},
    {"redo", [](TForm1& f) { f.Redo(); }},
    {"copy", [](TForm1& f) { f.CopyPicture(false); }},
    {"copy-ink", [](TForm1& f) { f.CopyPicture(true); }},
    {"save", [](TForm1& f) { f.SavePicture(false); }},
    {"save-ink", [](TForm1& f) { f.SavePicture(true); }},
    {"quit", [](TForm1& f) { f.btnQuitClick(&f.btnquit); }},
    {"activate", Activate},
};

}  // namespace

const std::vector<std::string>& TForm1::RemoteActionNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, action] : kActions) out.emplace_back(name);
    return out;
  }();
  return names;
}

bool TForm1::RemoteAction(const std::string& name) {
  for (const auto& [known, action] : kActions)
    if (name == known) {
      action(*this);
      return true;
    }
  return false;
}
