#include "platform/x11/x11_clipboard_keeper.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstring>
#include <string>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_support.h"

namespace {

// The longest the program waits for the keeper to have copied the picture.
constexpr int kLongestHandOverMs = 30000;

bool SelectionHasOwner(xcb_connection_t* c, const char* name) {
  X11Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;  // nobody ever named it
  X11Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

// Starts the keeper beside our own executable (never one found through the environment) with
// the display name as its one argument and an empty environment; 0 when it cannot start.
pid_t StartKeeper() {
  std::string path = QCoreApplication::applicationDirPath().toStdString() + "/lumiscribe-clipboard-keeper";
  if (access(path.c_str(), X_OK) != 0) return 0;
  std::string display = X11DisplayName();
  if (display.empty()) return 0;
  char* argv[] = {path.data(), display.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp) == 0 ? pid : 0;
}

}  // namespace

void X11KeepClipboardAfterExit() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  xcb_connection_t* c = X11Connection();
  if (!clipboard || !c || !clipboard->ownsClipboard()) return;
  if (SelectionHasOwner(c, "CLIPBOARD_MANAGER")) return;
  const pid_t keeper = StartKeeper();
  if (keeper == 0) return;
  // Serve the keeper's requests until it has taken the clipboard (or another program has),
  // it gave up, or it took too long.
  QEventLoop loop;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    int status = 0;
    const bool keeper_ended = waitpid(keeper, &status, WNOHANG) != 0;
    if (!clipboard->ownsClipboard() || keeper_ended || waited.elapsed() > kLongestHandOverMs) loop.quit();
  });
  poll.start(10);
  loop.exec();
}
