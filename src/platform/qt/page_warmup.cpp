#include "platform/qt/page_warmup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <system_error>

PageWarmup::PageWarmup(std::uint8_t* pixels, std::size_t bytes) {
  if (!pixels || bytes == 0) return;
  auto touch = [pixels, bytes] {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#ifdef MADV_POPULATE_WRITE
    // Populating the whole range in one call costs far less than a fault per page; where the
    // system lacks it, the loop below does all the work.
    const auto start = reinterpret_cast<std::uintptr_t>(pixels) / page * page;
    madvise(reinterpret_cast<void*>(start), reinterpret_cast<std::uintptr_t>(pixels) + bytes - start,
            MADV_POPULATE_WRITE);
#endif
    // Our own first access of each page still costs a fault of its own: paid here as well.
    volatile std::uint8_t* p = pixels;
    for (std::size_t i = 0; i < bytes; i += page) p[i] = p[i];
    if (bytes > 0) p[bytes - 1] = p[bytes - 1];
  };
  try {
    thread_ = std::thread(touch);
  } catch (const std::system_error&) {
    // No thread to be had: the pages are touched on first use as before.
  }
}

void PageWarmup::Wait() {
  if (thread_.joinable()) thread_.join();
}
