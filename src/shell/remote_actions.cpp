// Actions asked of the running program by another process (a second start, a desktop
// shortcut): each does what its button, key or double click does.
#include "core/form.h"

const std::vector<std::string>& TForm1::RemoteActionNames() {
  static const std::vector<std::string> names{"next-mode", "pen",      "eraser", "browse",   "clear",
                                              "undo",      "redo",     "copy",   "copy-ink", "save",
                                              "save-ink",  "quit",     "activate"};
  return names;
}

bool TForm1::RemoteAction(const std::string& name) {
  if (name == "next-mode") {
    NextMode();
  } else if (name == "pen") {
    btnPenClick(&btnPen);
  } else if (name == "eraser") {
    btnclrClick(&btnclr);
  } else if (name == "browse") {
    bbTransClick(&bbtrans);
  } else if (name == "clear") {
    btnclrDblClick(&btnclr);
    // Unlike a double click, this can come while a stroke is held: the stroke goes on from
    // its next point, with the canvases prepared afresh and none of the cleared points left
    // for the gap filling of its release to draw again.
    if (LBtnDwn) {
      strokePenStarted = false;
      strokeFrameShown = false;
      PlotPointCount = 0;
    }
  } else if (name == "undo") {
    Undo();
  } else if (name == "redo") {
    Redo();
  } else if (name == "copy") {
    CopyPicture(false);
  } else if (name == "copy-ink") {
    CopyPicture(true);
  } else if (name == "save") {
    SavePicture(false);
  } else if (name == "save-ink") {
    SavePicture(true);
  } else if (name == "quit") {
    btnQuitClick(&btnquit);
  } else if (name == "activate") {
    // A second start shows a fresh picture of the desktop, as a first one would, and the
    // keys go to the window (leaving browse mode asks for them itself).
    if (IsBrowseMode())
      btnPenClick(&btnPen);
    else
      SetFocus();
  } else {
    return false;
  }
  return true;
}
