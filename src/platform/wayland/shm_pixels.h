#pragma once
// Pixels in the compositor's shared-memory formats (wl_shm), read into a surface.
#include <cstdint>
#include <string>

#include "raster/bitmap.h"

// Where a picture lies in shared memory, as the compositor announced it.
struct ShmLayout {
  std::uint32_t format = 0;  // a wl_shm format
  int width = 0, height = 0;
  int stride = 0;         // bytes from one row to the next
  bool y_invert = false;  // the rows lie bottom to top
};

// Whether ReadShmPixels reads the format: the 32-bit ones with red, green and blue in whole
// bytes (XRGB8888, ARGB8888, XBGR8888, ABGR8888).
bool ShmFormatReadable(std::uint32_t format);

// The format's name for a message: "XRGB8888" for the two formats numbered apart, else its
// four-character code with the number ("RG16 (0x36314752)").
std::string ShmFormatName(std::uint32_t format);

// The picture's top-left part of dest's size, into dest as opaque pixels; alpha is dropped.
// The layout must be readable, hold dest, and describe the memory at `pixels`.
void ReadShmPixels(const ShmLayout& layout, const void* pixels, TBitmap& dest);
