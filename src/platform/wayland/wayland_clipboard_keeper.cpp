/*
 * Works out the compositor's socket path from the environment and hands it, with a test of whether
 * the program still owns the selection, to the keeper process. The test accepts ownership by
 * either route: the data-control source or Qt's own clipboard.
 */
#include "platform/wayland/wayland_clipboard_keeper.h"

#include <cstdlib>

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/clipboard_hand_over.h"
#include "platform/wayland/wayland_clipboard_source.h"

std::string WaylandSocketPath(const char* wayland_display, const char* runtime_dir) {
  const std::string name = wayland_display && *wayland_display ? wayland_display : "wayland-0";
  if (name.front() == '/') return name;
  if (!runtime_dir || !*runtime_dir) return "";
  // "wayland-1" in "/run/user/1000" gives "/run/user/1000/wayland-1".
  return std::string(runtime_dir) + "/" + name;
}

void KeepWaylandClipboard(const WaylandClipboardSource* source) {
  // The keeper starts with an empty environment: it is given the socket's whole path.
  const std::string socket = WaylandSocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
  if (socket.empty()) return;
  HandClipboardToKeeper("lumiscribe-wayland-clipboard-keeper", {socket}, [source] {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return (source && source->Owned()) || (clipboard && clipboard->ownsClipboard());
  });
}
