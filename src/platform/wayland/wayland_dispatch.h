#pragma once
// Reading and dispatching a Wayland connection's events until a condition holds, with a
// deadline. Safe beside another thread that reads the same connection (the toolkit's): every
// read goes through libwayland's prepare/read protocol, which hands each event to its queue.
#include <chrono>
#include <functional>

struct wl_display;
struct wl_event_queue;

enum class DispatchEnd {
  kDone,      // done() held
  kTimedOut,  // the deadline passed first
  kBroken,    // the connection broke
};

// Dispatches `queue` (nullptr: the connection's default queue) until done() holds.
DispatchEnd DispatchUntil(wl_display* display, wl_event_queue* queue, std::chrono::steady_clock::time_point deadline,
                          const std::function<bool()>& done);

// Writes out what the connection holds, waiting while the socket is full, until the deadline.
// False when the connection broke or the deadline passed.
bool FlushWithin(wl_display* display, std::chrono::steady_clock::time_point deadline);
