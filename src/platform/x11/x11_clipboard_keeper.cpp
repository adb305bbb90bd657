/*
 * Checks whether the clipboard still needs a keeper and, if so, starts the hand-over with the
 * display's name; each early return leaves the clipboard as it is.
 */
#include "platform/x11/x11_clipboard_keeper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <string>

#include "platform/qt/clipboard_hand_over.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_support.h"

namespace {

bool SelectionHasOwner(xcb_connection_t* c, const char* name) {
  // The 1 is only_if_exists: asking creates no atom on the server, and an unknown name comes back
  // as XCB_ATOM_NONE.
  X11Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;  // nobody ever named it
  X11Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

void X11KeepClipboardAfterExit(ClipboardManager manager) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  xcb_connection_t* c = X11Connection();
  // Once another client has taken the clipboard, its content is no longer ours to keep.
  if (!clipboard || !c || !clipboard->ownsClipboard()) return;
  if (manager == ClipboardManager::Trusted && SelectionHasOwner(c, "CLIPBOARD_MANAGER")) return;
  // The display name is the keeper's one argument.
  const std::string display = X11DisplayName();
  if (display.empty()) return;
  HandClipboardToKeeper("lumiscribe-clipboard-keeper", {display});
}
