/*
 * Makes a wl_buffer over an anonymous memory file and keeps it while the layout asked for stays
 * the same. Fit releases the old buffer before trying a new one, so after a failure the object
 * holds none.
 */
#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

bool ShmBuffer::Fit(wl_shm* shm, const ShmLayout& layout, std::string& why) {
  // y_invert is not compared: it changes how the rows are read, not the memory they need.
  if (buffer_ && layout.format == layout_.format && layout.width == layout_.width &&
      layout.height == layout_.height && layout.stride == layout_.stride)
    return true;
  Release();
  const std::size_t size = static_cast<std::size_t>(layout.stride) * layout.height;
  // The pool's size travels as a signed 32-bit number in the protocol.
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    why = "the frame's " + std::to_string(size) + " bytes are more than shared memory takes";
    return false;
  }
  const int fd = memfd_create("lumiscribe-shm", MFD_CLOEXEC);
  if (fd < 0) {
    why = std::string("no shared memory for the frame: ") + std::strerror(errno);
    return false;
  }
  // A new memfd has no length; this gives it zero-filled bytes to map.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    why = "no shared memory of " + std::to_string(size) + " bytes: " + std::strerror(errno);
    close(fd);
    return false;
  }
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    why = std::string("the shared memory cannot be mapped: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, layout.width, layout.height, layout.stride, layout.format);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory; so does our mapping
  // libwayland duplicated the descriptor when it took the request, so ours can go.
  close(fd);
  data_ = data;
  size_ = size;
  layout_ = layout;
  return true;
}

void ShmBuffer::Release() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (data_) munmap(data_, size_);
  // Cleared so that a second Release, from Fit or the destructor, does nothing.
  buffer_ = nullptr;
  data_ = nullptr;
}
