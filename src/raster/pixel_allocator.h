#pragma once
// Storage for pixel surfaces. A screen-sized surface is millions of pixels: in small pages
// its first use costs one page fault per 4 KB (thousands per surface, which dominated the
// time a surface took to set up), so large blocks come in huge pages where the system has
// them. A screen-sized block just given back is kept for the next one of the same size (a
// snapshot's surface replaces the background's at every capture), which spares the system
// clearing a fresh one.
#include <cstddef>
#include <memory>
#include <new>

namespace pixel_storage {

constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

// Under AddressSanitizer every block comes from the ordinary allocator, which it watches.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUseLargeBlocks = false;
#else
constexpr bool kUseLargeBlocks = true;
#endif
#else
constexpr bool kUseLargeBlocks = true;
#endif

inline bool IsLarge(std::size_t bytes) { return kUseLargeBlocks && bytes >= kLargeBlock; }

// A block of at least `bytes` (>= kLargeBlock), aligned to kLargeBlock.
void* TakeLarge(std::size_t bytes);
void GiveBackLarge(void* p, std::size_t bytes) noexcept;

}  // namespace pixel_storage

template <class T>
struct TPixelAllocator {
  using value_type = T;

  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    if (!pixel_storage::IsLarge(n * sizeof(T))) return std::allocator<T>().allocate(n);
    return static_cast<T*>(pixel_storage::TakeLarge(n * sizeof(T)));
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (!pixel_storage::IsLarge(n * sizeof(T))) {
      std::allocator<T>().deallocate(p, n);
    } else {
      pixel_storage::GiveBackLarge(p, n * sizeof(T));
    }
  }

  friend bool operator==(const TPixelAllocator&, const TPixelAllocator&) { return true; }
};
