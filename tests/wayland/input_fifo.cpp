/*
 * Drives the client in lockstep: Start makes and opens both FIFOs before launching it, then Send
 * writes one line and blocks in Answer until a reply or the timeout. Bytes read past a line's end
 * stay in pending_ for the next call. Failures are both recorded with GoogleTest and returned as
 * false.
 */
#include "input_fifo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

}  // namespace

InputFifo::~InputFifo() { Stop(); }

void InputFifo::Stop() {
  client_.reset();
  // The -1 lets Stop run again from the destructor without closing a descriptor number that may
  // since have been reused.
  for (int* fd : {&commands_, &answers_})
    if (*fd >= 0) close(*fd), *fd = -1;
}

bool InputFifo::Start(const std::string& commands, const std::string& answers, const Starter& start) {
  // mkfifo fails on a path that already exists, so each Start needs fresh paths.
  if (mkfifo(commands.c_str(), 0600) != 0 || mkfifo(answers.c_str(), 0600) != 0) {
    ADD_FAILURE() << "cannot make the input client's FIFOs";
    return false;
  }
  // Held open for reading and writing, neither end waits for the other to open.
  commands_ = open(commands.c_str(), O_RDWR | O_CLOEXEC);
  answers_ = open(answers.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  client_ = start(commands, answers);
  const std::string ready = Answer(10s);
  if (ready != "ok") {
    ADD_FAILURE() << "the session's pointer and keyboard did not come up: " << ready << "\n" << client_->Log();
    return false;
  }
  return true;
}

std::string InputFifo::Answer(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // One read may bring part of a line or several: with "ok\nerr" pending, this returns "ok" and
    // keeps "err" until its newline arrives.
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd readable{answers_, POLLIN, 0};
    // A timeout and an interrupting signal both loop back, where the time left is worked out
    // afresh from the fixed deadline.
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(answers_, buffer, sizeof buffer);
    if (n > 0) pending_.append(buffer, static_cast<size_t>(n));
  }
}

bool InputFifo::Send(const std::string& command) {
  const std::string line = command + "\n";
  if (commands_ < 0 || write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    ADD_FAILURE() << "the input client is not there for: " << command;
    return false;
  }
  const std::string answer = Answer(5s);
  if (answer != "ok") ADD_FAILURE() << command << ": " << (answer.empty() ? "no answer" : answer);
  return answer == "ok";
}
