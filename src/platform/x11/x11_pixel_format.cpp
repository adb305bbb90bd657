/*
 * Reads how the server lays out the root window's pixels and turns image rows into opaque TPixels.
 * X11RootVisualFormat gathers sizes, byte order, masks and colour map into a plain struct; the
 * X11PixelConverter constructor checks it and prepares one of three paths for ConvertRow: direct
 * shifts for 32-bit pixels with 8-bit channels, a table lookup for one- and two-byte pixels, and
 * Compose per pixel for the rest. A layout that fails a check ends in Refuse, which throws, so no
 * converter exists for it.
 */
#include "platform/x11/x11_pixel_format.h"

#include <bit>
#include <cstring>

#include "platform/x11/x11_support.h"

namespace {

[[noreturn]] void Refuse(const X11VisualFormat& f) {
  throw X11UnreadablePixelFormat("Screen capture: the screen's pixel format (depth " + std::to_string(f.depth) + ", " +
                                 std::to_string(f.bits_per_pixel) + " bits per pixel) is not supported");
}

const xcb_visualtype_t* VisualOf(const xcb_screen_t* screen, xcb_visualid_t id) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == id) return v.data;
  return nullptr;
}

bool IndexesAColourMap(std::uint8_t visual_class) {
  return visual_class == XCB_VISUAL_CLASS_STATIC_GRAY || visual_class == XCB_VISUAL_CLASS_GRAY_SCALE ||
         visual_class == XCB_VISUAL_CLASS_STATIC_COLOR || visual_class == XCB_VISUAL_CLASS_PSEUDO_COLOR;
}

// The colours of the colour map's first `count` entries; empty when the server does not answer.
std::vector<TColor> ColourMap(xcb_connection_t* c, xcb_colormap_t map, int count) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pixels[i] = static_cast<std::uint32_t>(i);
  X11Reply<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(
      c, xcb_query_colors(c, map, static_cast<std::uint32_t>(count), pixels.data()), nullptr));
  // A short answer counts as none, so a palette that is not empty has an entry for every index.
  if (!reply || xcb_query_colors_colors_length(reply.get()) != count) return {};
  const xcb_rgb_t* rgb = xcb_query_colors_colors(reply.get());
  std::vector<TColor> colours(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    colours[i] = ColorOfChannels(rgb[i].red >> 8, rgb[i].green >> 8, rgb[i].blue >> 8);
  return colours;
}

// A channel's value widened or narrowed to 8 bits (see the header).
std::uint32_t To8Bits(std::uint32_t value, int bits) {
  if (bits >= 8) return value >> (bits - 8);
  // Needs bits of at least 1, or the loop would never end; TakeChannels refuses empty masks. For
  // the 3-bit value 0b101, three rounds give the 9 bits 101101101, and the shift by 9 - 8 = 1
  // leaves 0b10110110.
  std::uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | value;
  return (out >> ((8 + bits - 1) / bits * bits - 8)) & 0xff;
}

}  // namespace

X11VisualFormat X11RootVisualFormat(xcb_connection_t* c, const xcb_screen_t* screen) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  X11VisualFormat f;
  f.depth = screen->root_depth;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == screen->root_depth) {
      f.bits_per_pixel = it.data->bits_per_pixel;
      f.scanline_pad = it.data->scanline_pad;
    }
  f.lsb_first = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  const xcb_visualtype_t* visual = VisualOf(screen, screen->root_visual);
  // bits_per_pixel is still 0 when the server lists no pixmap format for the root depth.
  if (!visual || f.bits_per_pixel == 0) Refuse(f);
  f.visual_class = visual->_class;
  f.red_mask = visual->red_mask;
  f.green_mask = visual->green_mask;
  f.blue_mask = visual->blue_mask;
  // At most 256 entries are asked for. A deeper indexed visual keeps an empty palette, which
  // TakePalette refuses.
  if (IndexesAColourMap(f.visual_class) && f.depth >= 1 && f.depth <= 8) {
    f.palette = ColourMap(c, screen->default_colormap, 1 << f.depth);
    if (f.palette.empty()) Refuse(f);
  }
  return f;
}

X11PixelConverter::X11PixelConverter(const X11VisualFormat& f)
    : bytes_(f.bits_per_pixel / 8), scanline_pad_(f.scanline_pad), lsb_first_(f.lsb_first) {
  // The remainder test is needed because bytes_ was rounded down: 12 bits per pixel would
  // otherwise pass as one byte.
  const bool whole_bytes = f.bits_per_pixel % 8 == 0 && bytes_ >= 1 && bytes_ <= 4;
  const bool pad_ok = scanline_pad_ >= 8 && scanline_pad_ % 8 == 0;
  if (!whole_bytes || !pad_ok || f.depth < 1 || f.depth > f.bits_per_pixel) Refuse(f);
  swap_ = f.lsb_first != (std::endian::native == std::endian::little);
  if (IndexesAColourMap(f.visual_class))
    TakePalette(f);
  else
    TakeChannels(f);
}

void X11PixelConverter::TakePalette(const X11VisualFormat& f) {
  // Every raw value has its entry; values past the map read as black.
  if (f.palette.empty() || bytes_ > 2) Refuse(f);
  table_.assign(std::size_t{1} << (8 * bytes_), kOpaque);
  // Bits above the depth are ignored: at depth 4 in an 8-bit pixel the mask is 0x0f, so raw 0xf3
  // takes entry 3.
  const std::uint32_t used = (1u << f.depth) - 1;
  for (std::size_t raw = 0; raw < table_.size(); ++raw)
    if ((raw & used) < f.palette.size()) table_[raw] = ToPixel(f.palette[raw & used]);
}

void X11PixelConverter::TakeChannels(const X11VisualFormat& f) {
  // Mask 0x07e0 gives shift 5 and 6 bits, and 0x3f matches, so it is accepted. Mask 0x0a00 gives
  // shift 9 and 2 bits, but 0x5 is not 0x3, so it is refused.
  auto channel = [&](std::uint32_t mask) {
    const int shift = mask ? std::countr_zero(mask) : 0;
    const int bits = std::popcount(mask);
    // Only an unbroken run of bits is a channel.
    if (bits == 0 || bits > 16 || (mask >> shift) != (std::uint32_t{1} << bits) - 1) Refuse(f);
    return Channel{shift, bits};
  };
  red_ = channel(f.red_mask);
  green_ = channel(f.green_mask);
  blue_ = channel(f.blue_mask);
  plain_32_ = bytes_ == 4 && red_.bits == 8 && green_.bits == 8 && blue_.bits == 8;
  if (bytes_ <= 2) {
    // At most 65536 entries, composed once here so that each pixel later costs a single lookup.
    table_.resize(std::size_t{1} << (8 * bytes_));
    for (std::size_t raw = 0; raw < table_.size(); ++raw) table_[raw] = Compose(static_cast<std::uint32_t>(raw));
  }
}

std::size_t X11PixelConverter::RowBytes(int width) const {
  const std::size_t bits = static_cast<std::size_t>(width) * bytes_ * 8;
  const std::size_t pad = static_cast<std::size_t>(scanline_pad_);
  // Rounds up to whole pad units: 3 pixels of 3 bytes are 72 bits, which a pad of 32 makes 96
  // bits, or 12 bytes.
  return (bits + pad - 1) / pad * pad / 8;
}

TPixel X11PixelConverter::Compose(std::uint32_t raw) const {
  auto value = [raw](const Channel& ch) { return To8Bits((raw >> ch.shift) & ((1u << ch.bits) - 1), ch.bits); };
  return kOpaque | ColorOfChannels(value(red_), value(green_), value(blue_));
}

std::uint32_t X11PixelConverter::Raw(const std::uint8_t* p) const {
  switch (bytes_) {
    case 1:
      return p[0];
    case 2: {
      std::uint16_t v;
      // Copied rather than read through a cast pointer, as a row need not be aligned for the wider
      // type.
      std::memcpy(&v, p, 2);
      return swap_ ? __builtin_bswap16(v) : v;
    }
    case 3:
      // Built from single bytes in the server's order, so our own byte order does not matter and
      // swap_ is not used.
      return lsb_first_ ? p[0] | p[1] << 8 | std::uint32_t{p[2]} << 16 : std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return swap_ ? __builtin_bswap32(v) : v;
    }
  }
}

void X11PixelConverter::ConvertRow(const std::uint8_t* in, TPixel* out, int width) const {
  if (plain_32_) {
    for (int x = 0; x < width; ++x, in += 4) {
      std::uint32_t p;
      std::memcpy(&p, in, 4);
      if (swap_) p = __builtin_bswap32(p);
      // The shifts come from the masks, so any order of the channels works, and the byte outside
      // them is dropped.
      const std::uint32_t r = (p >> red_.shift) & 0xff, g = (p >> green_.shift) & 0xff, b = (p >> blue_.shift) & 0xff;
      out[x] = kOpaque | ColorOfChannels(r, g, b);
    }
    return;
  }
  if (!table_.empty()) {
    // Raw yields no more than 8 * bytes_ bits, so the index stays inside the table.
    for (int x = 0; x < width; ++x, in += bytes_) out[x] = table_[Raw(in)];
    return;
  }
  for (int x = 0; x < width; ++x, in += bytes_) out[x] = Compose(Raw(in));
}
