/*
 * Waits on a Wayland connection under a deadline, for events or for room to write. DispatchUntil
 * goes round dispatching what is queued, testing the condition, announcing a read, flushing,
 * polling and reading; FlushWithin alternates between flushing and polling. Both measure against a
 * fixed time point, so interrupted or repeated waits do not add up to a longer one.
 */
#include "platform/wayland/wayland_dispatch.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left for poll(); 0 once the deadline has passed.
int MillisecondsLeft(Clock::time_point deadline) {
  // Rounded up: 0.3 ms left gives 1, so that the last fraction is slept through and not taken for
  // a deadline already passed.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

int PrepareRead(wl_display* display, wl_event_queue* queue) {
  return queue ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display);
}

int DispatchPending(wl_display* display, wl_event_queue* queue) {
  return queue ? wl_display_dispatch_queue_pending(display, queue) : wl_display_dispatch_pending(display);
}

}  // namespace

DispatchEnd DispatchUntil(wl_display* display, wl_event_queue* queue, Clock::time_point deadline,
                          const std::function<bool()>& done) {
  for (;;) {
    if (DispatchPending(display, queue) < 0) return DispatchEnd::kBroken;
    if (done()) return DispatchEnd::kDone;
    if (PrepareRead(display, queue) != 0) continue;  // events came in meanwhile
    // From here each way out of the round has to read or cancel, or another thread reading this
    // connection would wait for us. EAGAIN only means a full socket: the rest stays buffered for a
    // later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      return DispatchEnd::kBroken;
    }
    const int left = MillisecondsLeft(deadline);
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    const int polled = left > 0 ? poll(&readable, 1, left) : 0;
    if (polled <= 0) {
      wl_display_cancel_read(display);
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) return DispatchEnd::kTimedOut;
      return DispatchEnd::kBroken;
    }
    // Another reader may have taken the events meanwhile: they are in their queues then.
    if (wl_display_read_events(display) < 0) return DispatchEnd::kBroken;
  }
}

bool FlushWithin(wl_display* display, Clock::time_point deadline) {
  for (;;) {
    if (wl_display_flush(display) >= 0) return true;
    if (errno != EAGAIN) return false;
    pollfd writable{wl_display_get_fd(display), POLLOUT, 0};
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    if (poll(&writable, 1, left) < 0 && errno != EINTR) return false;
  }
}
