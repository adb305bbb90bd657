#include "platform/qt/clipboard_hand_over.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace {

// The longest the program waits for the keeper to have copied the picture.
constexpr int kLongestHandOverMs = 30000;

// The keeper's process, 0 when it cannot start.
pid_t StartKeeper(const char* keeper, const std::vector<std::string>& args) {
  std::string path = QCoreApplication::applicationDirPath().toStdString() + "/" + keeper;
  if (access(path.c_str(), X_OK) != 0) return 0;
  std::vector<std::string> words = args;
  std::vector<char*> argv{path.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp) == 0 ? pid : 0;
}

}  // namespace

void HandClipboardToKeeper(const char* keeper, const std::vector<std::string>& args, std::function<bool()> ours) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!ours) ours = [clipboard] { return clipboard && clipboard->ownsClipboard(); };
  if (!ours()) return;
  const pid_t started = StartKeeper(keeper, args);
  if (started == 0) return;
  // Serve the keeper's requests until it has taken the clipboard (or another program has),
  // it gave up, or it took too long.
  QEventLoop loop;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    int status = 0;
    const bool keeper_ended = waitpid(started, &status, WNOHANG) != 0;
    if (!ours() || keeper_ended || waited.elapsed() > kLongestHandOverMs) loop.quit();
  });
  poll.start(10);
  loop.exec();
}
