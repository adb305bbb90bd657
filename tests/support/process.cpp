/*
 * Runs helper programs for the tests with their output in a log file, and makes sure they end and
 * are reaped. The constructor forks and executes; after that Reap is the one place that collects
 * the exit status, and the methods that ask, wait or signal go through it first. Once status_ is
 * set it stays, and the process id is not signalled again. The rest handles temporary folders,
 * file reading and a search of /proc for running programs.
 */
#include "support/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/wait.h"

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                           const std::string& log_path, int keep_fd)
    : log_path_(log_path) {
  // The pointers borrow argv's strings; execvp needs the null at the end.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Close-on-exec drops this descriptor in the child, while the copies dup2 makes on 1 and 2 lack
  // the flag and stay open.
  const int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log_fd < 0) throw std::runtime_error("cannot create " + log_path);
  pid_ = fork();
  if (pid_ < 0) {
    close(log_fd);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // Killed with the test too (a timeout kills the test without running its destructors).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Set after the fork, so the test's own environment stays as it was.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    // Clears close-on-exec in the child's copy only; the parent's descriptor keeps its flag.
    if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
    execvp(args[0], args.data());
    // A program that cannot be started shows up as exit status 127, not as an exception. _exit
    // skips the exit handlers inherited from the test.
    _exit(127);
  }
  close(log_fd);
}

ChildProcess::~ChildProcess() { Stop(); }

void ChildProcess::Reap(bool block) {
  if (status_ || pid_ <= 0) return;
  int st = 0;
  // Without blocking, waitpid gives 0 while the child runs, and status_ stays empty. A child ended
  // by SIGKILL (9) yields 137.
  const pid_t r = waitpid(pid_, &st, block ? 0 : WNOHANG);
  if (r == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

bool ChildProcess::Running() {
  Reap(false);
  return !status_;
}

std::optional<int> ChildProcess::ExitStatus() {
  Reap(false);
  return status_;
}

bool ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return !Running(); }, timeout);
}

void ChildProcess::Signal(int sig) {
  // An ended child keeps its process id until it is reaped, so a signal sent after this check
  // cannot reach a stranger.
  if (Running()) kill(pid_, sig);
}

void ChildProcess::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (!WaitExit(std::chrono::milliseconds(3000))) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block.
    Reap(true);
  }
}

std::string ChildProcess::Log() const { return ReadFile(log_path_); }

TempDir::TempDir() {
  char tmpl[] = "/tmp/lumi-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}


std::string LinkTarget(const std::string& path) {
  char target[4096];
  // readlink adds no terminating null, so the length comes from n; a target beyond 4095 bytes is
  // cut.
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

std::vector<pid_t> ProcessesRunning(const std::string& executable,
                                    const std::function<bool(const std::string& proc_dir)>& also) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string dir = "/proc/" + pid;
    // A process that has ended meanwhile gives "" here and so matches no real path.
    if (LinkTarget(dir + "/exe") == executable && (!also || also(dir)))
      found.push_back(static_cast<pid_t>(std::stoi(pid)));
  }
  closedir(proc);
  return found;
}
