#pragma once
// Memory shared with the X server (MIT-SHM), through which it hands over pixels without
// copying them through the socket: two small segments, so that the server can fill one
// while the other is being read.
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

class X11ShmStrips {
 public:
  static constexpr int kCount = 2;

  // Attaches kCount segments of bytes_each to c's server. Usable() stays false wherever the
  // memory cannot be shared: no MIT-SHM or one older than 1.2 (no segments passed as file
  // descriptors), a connection that is not a local socket (a remote display), or any failure
  // on the way. Never breaks the connection.
  X11ShmStrips(xcb_connection_t* c, std::size_t bytes_each);
  // Detaches the segments from the server (when the connection still lives) and unmaps them.
  ~X11ShmStrips();
  X11ShmStrips(const X11ShmStrips&) = delete;
  X11ShmStrips& operator=(const X11ShmStrips&) = delete;

  bool Usable() const { return usable_; }
  // A request through the segments failed: they are not offered again.
  void Disable() { usable_ = false; }

  xcb_connection_t* Connection() const { return c_; }
  std::size_t Bytes() const { return bytes_; }
  xcb_shm_seg_t Segment(int i) const { return segments_[i]; }
  const std::uint8_t* Data(int i) const { return data_[i]; }

 private:
  bool Attach(int i);

  xcb_connection_t* c_;
  std::size_t bytes_;
  bool usable_ = false;
  xcb_shm_seg_t segments_[kCount] = {};
  bool attached_[kCount] = {};
  const std::uint8_t* data_[kCount] = {};
};
