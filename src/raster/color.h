#pragma once
#include <cstdint>

// A colour as $00BBGGRR: red in the low byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clMedGray = 0xA4A0A0;

// On the ink layer: no ink. In browse mode: the window's see-through colour.
// Between the dots of a half-tone swatch: the pixels the swatch leaves alone.
constexpr TColor KeyColor = clSilver;

// Surfaces store each pixel as 0xFFBBGGRR: the TColor with an opaque alpha byte, so
// that the window system can show a surface without converting it.
using TPixel = std::uint32_t;
constexpr TPixel kOpaque = 0xFF000000u;
constexpr TPixel ToPixel(TColor c) { return (c & 0xFFFFFFu) | kOpaque; }
constexpr TColor ToColor(TPixel p) { return p & 0xFFFFFFu; }

// A colour from its red, green and blue, 0..255 each.
constexpr TColor ColorOfChannels(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red | green << 8 | blue << 16;
}
// The colour as 0xRRGGBB (the order of Qt's QRgb and of a 32-bit X pixel), and back: red and
// blue trade places. Bits above the three channels (a pixel's alpha) are dropped.
constexpr std::uint32_t ColorToRgb(TColor c) { return ColorOfChannels(c >> 16 & 0xFFu, c >> 8 & 0xFFu, c & 0xFFu); }
constexpr TColor RgbToColor(std::uint32_t rgb) { return ColorToRgb(rgb); }
