#pragma once
// Waiting for a condition with a deadline: the only way the tests wait.
#include <chrono>
#include <thread>

// Polls pred until it holds or timeout passes; returns whether it held.
template <class Pred>
bool WaitUntil(Pred&& pred, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
               std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}
