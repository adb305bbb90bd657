#pragma once
// The keeper's connection: its window, the atoms it names, and waiting for events with a
// deadline. Events the waiting passes over are kept for the next wait, in order.
#include <xcb/xcb.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

struct KeeperFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using KeeperPtr = std::unique_ptr<T, KeeperFree>;

class KeeperLink {
 public:
  // Connects to the display named (never to one named by the environment); Ok() tells whether
  // it worked. The window is an input-only window of the root that nobody sees.
  explicit KeeperLink(const std::string& display);
  ~KeeperLink();
  KeeperLink(const KeeperLink&) = delete;
  KeeperLink& operator=(const KeeperLink&) = delete;

  bool Ok() const { return c_ && !xcb_connection_has_error(c_); }
  xcb_connection_t* Connection() const { return c_; }
  xcb_window_t Window() const { return window_; }
  xcb_atom_t Atom(const char* name);
  // A server time stamp of now, for taking a selection (from a property change of our window).
  xcb_timestamp_t Now();
  // The largest property data one request can carry, in bytes.
  std::size_t LargestChunk() const;

  // The first event `wanted` accepts, waiting until the deadline; nullptr when none came or the
  // connection broke. Other events are kept for later waits.
  KeeperPtr<xcb_generic_event_t> Wait(const std::function<bool(const xcb_generic_event_t*)>& wanted,
                                      std::chrono::steady_clock::time_point deadline);
  // The next event of any kind, waiting as long as it takes; nullptr when the connection broke.
  KeeperPtr<xcb_generic_event_t> Next();

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  std::deque<KeeperPtr<xcb_generic_event_t>> kept_;
};

inline std::uint8_t KeeperEventType(const xcb_generic_event_t* e) { return e->response_type & 0x7f; }
