#include "raster/pixel_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace pixel_storage {
namespace {

std::size_t Rounded(std::size_t bytes) { return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock; }

// One block given back and not yet reused.
struct Spare {
  std::mutex mutex;
  void* block = nullptr;
  std::size_t size = 0;
};

Spare& TheSpare() {
  static Spare spare;
  return spare;
}

void Unmap(void* p, std::size_t size) noexcept { munmap(p, size); }

// Blocks at least this large have their pages faulted in by two threads at once.
constexpr std::size_t kTwoHandedBytes = std::size_t{12} << 20;

// A fresh block's first touch is the system clearing each page (on a virtual machine, often
// the host backing it first): for a screen of 3840 x 2160, tens of milliseconds a surface.
// Faulting the pages in up front, half on a helper thread, spreads that over two cores; the
// surface writes every one of its `bytes` right after, so no memory is taken that would not be
// anyway.
void FaultIn(void* p, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  if (bytes < kTwoHandedBytes) return;
  const std::size_t half = bytes / 2 / kLargeBlock * kLargeBlock;
  char* second = static_cast<char*>(p) + half;
  try {
    std::thread helper([second, rest = bytes - half] { madvise(second, rest, MADV_POPULATE_WRITE); });
    madvise(p, half, MADV_POPULATE_WRITE);
    helper.join();
  } catch (const std::system_error&) {
    // No thread to be had: the pages are faulted in on first use.
  }
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace

void* TakeLarge(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  {
    Spare& spare = TheSpare();
    const std::lock_guard<std::mutex> lock(spare.mutex);
    if (spare.block && spare.size == size) {
      void* p = spare.block;
      spare.block = nullptr;
      return p;
    }
  }
  // Mapped one huge page larger, then trimmed to an aligned block: huge pages need the
  // alignment.
  void* raw = mmap(nullptr, size + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  if (aligned > start) Unmap(raw, aligned - start);
  const std::uintptr_t end = start + size + kLargeBlock;
  if (end > aligned + size) Unmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* p = reinterpret_cast<void*>(aligned);
  // Only advice: where the system has no huge pages the block works the same.
  madvise(p, size, MADV_HUGEPAGE);
  FaultIn(p, bytes);
  return p;
}

void GiveBackLarge(void* p, std::size_t bytes) noexcept {
  const std::size_t size = Rounded(bytes);
  Spare& spare = TheSpare();
  void* dropped = p;
  std::size_t dropped_size = size;
  {
    const std::lock_guard<std::mutex> lock(spare.mutex);
    if (!spare.block) {
      spare.block = p;
      spare.size = size;
      return;
    }
    // The newer block is kept: it is the likelier size of the next request.
    std::swap(dropped, spare.block);
    std::swap(dropped_size, spare.size);
  }
  Unmap(dropped, dropped_size);
}

}  // namespace pixel_storage
