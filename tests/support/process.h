#pragma once
// A child process that is always stopped when its owner goes, also when a test fails.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Environment = std::vector<std::pair<std::string, std::string>>;

class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH) with the extra environment variables set and stdout
  // and stderr written to log_path. keep_fd, when given, stays open in the child under its
  // own number (for a server that reports through it).
  ChildProcess(const std::vector<std::string>& argv, const Environment& env = {},
               const std::string& log_path = "/dev/null", int keep_fd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status once the process has ended (128 + signal when killed by one).
  std::optional<int> ExitStatus();
  bool WaitExit(std::chrono::milliseconds timeout);
  // SIGTERM, then SIGKILL if it does not end soon.
  void Stop();
  void Signal(int sig);
  std::string Log() const;
  const std::string& LogPath() const { return log_path_; }

 private:
  void Reap(bool block);
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string log_path_;
};

// A private temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// The target of a symbolic link (a /proc entry's, say); "" when it cannot be read.
std::string LinkTarget(const std::string& path);

// The processes running `executable` (as /proc/PID/exe names it) that `also`, given the
// process's /proc folder, accepts too; every one when `also` is empty.
std::vector<pid_t> ProcessesRunning(const std::string& executable,
                                    const std::function<bool(const std::string& proc_dir)>& also = {});
