#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// The display number the server writes to the pipe once it accepts connections; nothing when
// it ends first or the deadline passes.
std::optional<std::string> ReadDisplayNumber(int fd, ChildProcess& server, Clock::time_point deadline) {
  std::string number;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) {
      if (!server.Running()) return std::nullopt;
      continue;
    }
    char c = 0;
    if (read(fd, &c, 1) != 1) return std::nullopt;  // closed: the server gave up
    if (c == '\n') return number.empty() ? std::nullopt : std::optional(number);
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    number += c;
  }
  return std::nullopt;
}

// Starts `server` -displayfd FD followed by `args` until it tells its display number, which it
// returns as ":N". A server that fails at start (out of resources for a moment) is started
// again, a few times and within the deadline.
std::string StartOnFreeDisplay(const std::string& server, const std::vector<std::string>& args, const Environment& env,
                               const std::string& log_path, std::unique_ptr<ChildProcess>& process) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  for (int attempt = 0; attempt < 3 && Clock::now() < deadline; ++attempt) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{server, "-displayfd", std::to_string(pipe_fds[1])};
    argv.insert(argv.end(), args.begin(), args.end());
    process = std::make_unique<ChildProcess>(argv, env, log_path, pipe_fds[1]);
    close(pipe_fds[1]);
    const std::optional<std::string> number = ReadDisplayNumber(pipe_fds[0], *process, deadline);
    close(pipe_fds[0]);
    if (number) return ":" + *number;
    process->Stop();
  }
  const std::optional<int> status = process ? process->ExitStatus() : std::nullopt;
  throw std::runtime_error(server + " did not come up (exit status " + (status ? std::to_string(*status) : "none") +
                           "): " + (process ? process->Log() : std::string()));
}

}  // namespace

Xvfb::Xvfb(int width, int height, const std::vector<std::string>& options, const std::string& log_path) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args{"-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), options.begin(), options.end());
  display_ = StartOnFreeDisplay("Xvfb", args, {}, log_path, process_);
}

Xephyr::Xephyr(const std::string& host, int width, int height, const std::string& log_path) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height);
  display_ = StartOnFreeDisplay("Xephyr",
                                {"-screen", screen, "-resizeable", "-no-host-grab", "-nolisten", "tcp", "-noreset"},
                                {{"DISPLAY", host}}, log_path, process_);
}
