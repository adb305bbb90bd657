/*
 * Runs a private Xvfb on the first usable display of a range and stops it again on destruction.
 * The constructor skips displays held by a live process, forks a server and waits until the lock
 * file names that very child and a connection succeeds. If this fails it moves on to the next
 * number, and it throws when none is left. The child's process id is the state shared by starting
 * and stopping; -1 means there is no child to stop.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Also reaps the child, so it reports true only once; the caller must then forget the id.
bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

pid_t StartXvfb(const std::string& display, int width, int height, const std::vector<std::string>& options) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> words{"Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers refer into words, which must not change from here on. All is built before the
  // fork, leaving the child little to do before exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The server must not outlive a test that was killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argv.data());
    // Reached only if exec fails. It skips the parent's exit handlers, and the parent sees the
    // child as exited.
    _exit(127);
  }
  return pid;
}

// A display whose lock names a live process is in use; a stale lock (its server was killed) is
// cleared by the next server that starts there.
pid_t LockOwner(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long pid = 0;
  return (lock >> pid) && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool DisplayTaken(int n) {
  // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
  // belongs to another user.
  const pid_t owner = LockOwner(n);
  return owner > 0 && (kill(owner, 0) == 0 || errno == EPERM);
}

}  // namespace

XvfbServer::XvfbServer(int first_display, int last_display, int width, int height)
    : XvfbServer(first_display, last_display, width, height, {}) {}

XvfbServer::XvfbServer(int first_display, int last_display, int width, int height, std::vector<std::string> options) {
  for (int n = first_display; n <= last_display; ++n) {
    const std::string display = ":" + std::to_string(n);
    if (DisplayTaken(n)) continue;
    pid_ = StartXvfb(display, width, height, options);
    if (pid_ < 0) break;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      // The display was taken after all: that server exits at once.
      if (Exited(pid_)) {
        pid_ = -1;
        break;
      }
      // Only our own server will do: another test may have started one there a moment before.
      if (LockOwner(n) != pid_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      // The lock can appear before the server accepts clients, so only a working connection counts
      // as up.
      xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
      const bool up = !xcb_connection_has_error(c);
      xcb_disconnect(c);
      if (up) {
        display_ = display;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Does nothing if the child has already exited; otherwise ends a server that did not come up
    // within 10 seconds.
    Stop();
  }
  throw std::runtime_error("no Xvfb could be started on the displays :" + std::to_string(first_display) + " to :" +
                           std::to_string(last_display));
}

XvfbServer::~XvfbServer() { Stop(); }

void XvfbServer::Stop() {
  if (pid_ <= 0) return;
  // SIGTERM lets the server remove its lock file; SIGKILL follows only after 10 seconds, with a
  // blocking wait to reap it.
  kill(pid_, SIGTERM);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (!Exited(pid_)) {
    if (Clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

XcbConnection Connect(const XvfbServer& server) {
  XcbConnection c(xcb_connect(server.Display().c_str(), nullptr));
  if (xcb_connection_has_error(c.get())) throw std::runtime_error("cannot connect to " + server.Display());
  return c;
}
