// lumiscribe-clipboard-keeper DISPLAY: started by Lumiscribe as it ends while it owns the
// clipboard and no clipboard manager runs. It copies the picture's targets from Lumiscribe (as a
// paste does), takes the clipboard over and serves those targets until another client takes
// the clipboard or the X server ends. It reads nothing else: no environment, no files.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard_keeper.h"
#include "platform/x11/clipboard_keeper/keeper_link.h"
#include "platform/x11/clipboard_keeper/selection_copy.h"
#include "platform/x11/clipboard_keeper/selection_serve.h"

namespace {

// The longest copying the picture from the program may take.
constexpr auto kCopyTime = std::chrono::seconds(30);

std::vector<xcb_atom_t> OfferedTargets(KeeperLink& link, xcb_atom_t clipboard, xcb_timestamp_t time,
                                       std::chrono::steady_clock::time_point deadline) {
  const std::optional<KeptTarget> targets = CopyTarget(link, clipboard, link.Atom("TARGETS"), time, deadline);
  if (!targets || targets->format != 32) return {};
  std::vector<xcb_atom_t> atoms(targets->data.size() / 4);
  std::memcpy(atoms.data(), targets->data.data(), atoms.size() * 4);
  return atoms;
}

xcb_window_t OwnerOf(KeeperLink& link, xcb_atom_t selection) {
  xcb_connection_t* c = link.Connection();
  KeeperPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DetachKeeperProcess();
  KeeperLink link(argv[1]);
  if (!link.Ok()) return 1;
  const xcb_atom_t clipboard = link.Atom("CLIPBOARD");
  const xcb_window_t owner = OwnerOf(link, clipboard);
  if (owner == XCB_WINDOW_NONE) return 0;
  const xcb_timestamp_t time = link.Now();
  const auto deadline = std::chrono::steady_clock::now() + kCopyTime;
  const std::vector<xcb_atom_t> offered = OfferedTargets(link, clipboard, time, deadline);
  std::vector<KeptTarget> kept;
  for (const char* name : kKeptClipboardTypes) {
    const xcb_atom_t target = link.Atom(name);
    if (std::find(offered.begin(), offered.end(), target) == offered.end()) continue;
    if (std::optional<KeptTarget> data = CopyTarget(link, clipboard, target, time, deadline)) kept.push_back(std::move(*data));
  }
  // Another program copied meanwhile: the clipboard is its now.
  if (kept.empty() || OwnerOf(link, clipboard) != owner) return 0;
  return ServeSelection(link, clipboard, link.Now(), kept) ? 0 : 1;
}
