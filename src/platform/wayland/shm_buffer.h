#pragma once
// A wl_shm buffer of one layout in memory we share with the compositor, zero-filled when made:
// the compositor copies a frame into it, or shows it (all zero in ARGB8888 is fully clear).
#include <cstddef>
#include <string>

#include "platform/wayland/shm_pixels.h"  // ShmLayout

struct wl_buffer;
struct wl_shm;

class ShmBuffer {
 public:
  ShmBuffer() = default;
  ~ShmBuffer() { Release(); }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  // A buffer of the layout, the one there if it has it. False, saying why, when none can be made.
  // The buffer is created on the queue of `shm`.
  bool Fit(wl_shm* shm, const ShmLayout& layout, std::string& why);

  wl_buffer* buffer() const { return buffer_; }
  const void* data() const { return data_; }
  // No buffer until the next Fit.
  void Release();

 private:
  wl_buffer* buffer_ = nullptr;
  void* data_ = nullptr;
  std::size_t size_ = 0;
  ShmLayout layout_;
};
