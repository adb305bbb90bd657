// lumiscribe-wayland-clipboard-keeper SOCKET: started by Lumiscribe as it ends while it owns the
// clipboard of a Wayland session (SOCKET: the compositor's socket, an absolute path). It copies
// the picture's types from Lumiscribe (as a paste does), takes the selection over and serves
// those types until another client takes the selection or the compositor ends. It needs no
// window and no keyboard focus: the compositor's data-control protocol lets a client read and
// set the selection. It reads nothing else: no environment, no files.
#include <chrono>
#include <string>
#include <vector>

#include "platform/clipboard_keeper.h"
#include "platform/wayland/clipboard_keeper/selection_copy.h"
#include "platform/wayland/clipboard_keeper/selection_link.h"
#include "platform/wayland/clipboard_keeper/selection_serve.h"

namespace {

// The longest copying the picture from the program may take.
constexpr auto kCopyTime = std::chrono::seconds(30);

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DetachKeeperProcess();
  SelectionLink link(argv[1]);
  if (!link.Error().empty()) return 1;
  if (!link.Selection()) return 0;  // nothing on the clipboard to keep
  const unsigned changes = link.SelectionChanges();
  const std::vector<KeptType> kept = CopySelection(link, kKeptClipboardTypes, SelectionLink::Clock::now() + kCopyTime);
  // Another program copied meanwhile: the clipboard is its now.
  if (kept.empty() || !link.Roundtrip() || link.SelectionChanges() != changes) return 0;
  return ServeSelection(link, kept) ? 0 : 1;
}
