/*
 * Sets up memory that both this process and the X server can reach, by passing anonymous memory
 * files over the connection's socket. The constructor first rules out connections that cannot
 * carry descriptors, then attaches the segments in turn, and usable_ turns true only when all of
 * them succeeded. The destructor undoes whatever part was reached.
 */
#include "platform/x11/x11_shm_strips.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/x11/x11_support.h"

namespace {

// File descriptors pass only through a local socket; over TCP the attempt would shut the
// whole connection down.
bool LocalSocket(xcb_connection_t* c) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  return address.ss_family == AF_UNIX;
}

bool ServerSharesFileDescriptors(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  X11Reply<xcb_shm_query_version_reply_t> version(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
  // Version 1.2 passes, 1.1 fails, and 2.0 passes on its major number alone.
  return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

}  // namespace

X11ShmStrips::X11ShmStrips(xcb_connection_t* c, std::size_t bytes_each) : c_(c), bytes_(bytes_each) {
  if (!c_ || xcb_connection_has_error(c_) || bytes_ == 0 || !LocalSocket(c_) || !ServerSharesFileDescriptors(c_))
    return;
  for (int i = 0; i < kCount; ++i)
    if (!Attach(i)) return;
  usable_ = true;
}

bool X11ShmStrips::Attach(int i) {
  const int fd = memfd_create("lumiscribe-capture", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* p = MAP_FAILED;
  // A new memory file is empty, so it gets its size before it is mapped. Our mapping only reads;
  // the server attaches with write access and fills it.
  if (ftruncate(fd, static_cast<off_t>(bytes_)) == 0) p = mmap(nullptr, bytes_, PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return false;
  }
  // Stored before the server is asked, so the destructor unmaps the memory even when the attach is
  // refused.
  data_[i] = static_cast<const std::uint8_t*>(p);
  segments_[i] = xcb_generate_id(c_);
  // xcb closes the descriptor once it is sent; the mapping keeps the memory.
  X11Reply<xcb_generic_error_t> error(
      xcb_request_check(c_, xcb_shm_attach_fd_checked(c_, segments_[i], fd, /*read_only=*/0)));
  if (error || xcb_connection_has_error(c_)) return false;
  attached_[i] = true;
  return true;
}

X11ShmStrips::~X11ShmStrips() {
  bool detached = false;
  for (int i = 0; i < kCount; ++i) {
    if (attached_[i] && !xcb_connection_has_error(c_)) {
      xcb_shm_detach(c_, segments_[i]);
      detached = true;
    }
    if (data_[i]) munmap(const_cast<std::uint8_t*>(data_[i]), bytes_);
  }
  // Detach requests wait in xcb's output buffer, and the connection stays open after this object.
  if (detached) xcb_flush(c_);
}
