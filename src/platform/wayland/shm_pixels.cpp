/*
 * Turns rows of 32-bit wl_shm words into the bitmap's pixels. ReadShmPixels picks one of two
 * ReadRows instances by the format, so the choice of byte order is not made again for each pixel.
 * Callers check ShmFormatReadable first, because a format not known to have blue low is read as
 * red low, with no error.
 */
#include "platform/wayland/shm_pixels.h"

#include <wayland-client-protocol.h>

#include <cstdio>
#include <cstring>

namespace {

// Whether the format keeps blue in the low byte of its 32-bit little-endian word (0xXXRRGGBB),
// as against red there (0xXXBBGGRR, the surface's own order).
bool BlueInLowByte(std::uint32_t format) {
  return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888;
}

template <bool kSwapRedBlue>
void ReadRows(const ShmLayout& layout, const unsigned char* bytes, TBitmap& dest) {
  for (int y = 0; y < dest.Height(); ++y) {
    // Counted from the layout's height, not dest's: with 4 inverted rows, dest's row 0 comes from
    // row 3 even when dest is shorter.
    const int from_row = layout.y_invert ? layout.height - 1 - y : y;
    const unsigned char* from = bytes + static_cast<std::size_t>(from_row) * layout.stride;
    TPixel* to = dest.ScanLine(y);
    for (int x = 0; x < dest.Width(); ++x) {
      std::uint32_t word;
      std::memcpy(&word, from + 4 * x, 4);  // the formats are little-endian words
      // Swaps the outer colour bytes and keeps green: 0x00112233 becomes 0x00332211.
      if constexpr (kSwapRedBlue) word = (word >> 16 & 0xFFu) | (word & 0xFF00u) | (word & 0xFFu) << 16;
      to[x] = ToPixel(word);
    }
  }
}

}  // namespace

bool ShmFormatReadable(std::uint32_t format) {
  return BlueInLowByte(format) || format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

std::string ShmFormatName(std::uint32_t format) {
  if (format == WL_SHM_FORMAT_ARGB8888) return "ARGB8888";
  if (format == WL_SHM_FORMAT_XRGB8888) return "XRGB8888";
  std::string code;
  // The first character is the low byte: 0x36314752 gives R, G, 1, 6. Unprintable bytes become
  // question marks.
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>(format >> shift & 0xFFu);
    code += c >= 0x20 && c < 0x7F ? c : '?';
  }
  char number[16];
  std::snprintf(number, sizeof number, "0x%08X", format);
  return code + " (" + number + ")";
}

void ReadShmPixels(const ShmLayout& layout, const void* pixels, TBitmap& dest) {
  const auto* bytes = static_cast<const unsigned char*>(pixels);
  if (BlueInLowByte(layout.format))
    ReadRows<true>(layout, bytes, dest);
  else
    ReadRows<false>(layout, bytes, dest);
}
