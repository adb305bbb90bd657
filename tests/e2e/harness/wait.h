#pragma once
// Waiting for a condition with a deadline: the only way the end-to-end tests wait.
#include <chrono>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

// Polls pred until it holds or timeout passes; returns whether it held.
template <class Pred>
bool WaitUntil(Pred&& pred, std::chrono::milliseconds timeout = 5000ms,
               std::chrono::milliseconds poll = 10ms) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace e2e
