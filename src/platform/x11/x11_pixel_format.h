#pragma once
// How the root window's pixels are laid out in a Z-format image, and their conversion to the
// program's 32-bit pixels.
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "raster/color.h"

// The screen's pixels are in a layout that cannot be turned into colours.
class X11UnreadablePixelFormat : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the server tells about a visual and its image format, gathered so that the conversion
// can be built (and tested) without a server.
struct X11VisualFormat {
  int depth = 0;
  int bits_per_pixel = 0;
  int scanline_pad = 32;
  bool lsb_first = true;    // the server's image byte order
  std::uint8_t visual_class = XCB_VISUAL_CLASS_TRUE_COLOR;
  std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  // For visuals that index a colour map (grey and palette classes): the colour of every pixel
  // value 0 .. 2^depth - 1, as TColor.
  std::vector<TColor> palette;
};

// The root visual's format, the colour map read where the visual indexes one.
// Throws X11UnreadablePixelFormat when the server gives no such visual or format.
X11VisualFormat X11RootVisualFormat(xcb_connection_t* c, const xcb_screen_t* screen);

// Turns rows of a Z-format image into TPixels. Channels narrower than 8 bits are widened by
// repeating their bits from the top (5-bit 0b10110 gives 0b10110101), wider ones keep their
// top 8 bits, so the extremes stay black and full intensity.
class X11PixelConverter {
 public:
  // Throws X11UnreadablePixelFormat for a layout it cannot read.
  explicit X11PixelConverter(const X11VisualFormat& format);

  // Bytes of one row of `width` pixels, padding included.
  std::size_t RowBytes(int width) const;
  void ConvertRow(const std::uint8_t* in, TPixel* out, int width) const;

 private:
  struct Channel {
    int shift = 0, bits = 0;
  };
  void TakePalette(const X11VisualFormat& format);
  void TakeChannels(const X11VisualFormat& format);
  std::uint32_t Raw(const std::uint8_t* p) const;
  TPixel Compose(std::uint32_t raw) const;

  int bytes_ = 4;
  int scanline_pad_ = 32;
  bool swap_ = false;       // the server's byte order differs from ours
  bool lsb_first_ = true;
  bool plain_32_ = false;   // 32 bits, 8 per channel: the common case, converted without tables
  Channel red_, green_, blue_;
  std::vector<TPixel> table_;  // every raw value's pixel, for formats of up to 16 bits
};
