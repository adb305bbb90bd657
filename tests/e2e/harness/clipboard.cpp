/*
 * Exchanges clipboard data with the X server by running xclip as a child process. The readers send
 * its output to a file in dir and take a timeout or a non-zero exit as nothing to read; pictures
 * then go through DecodeBmp, which checks the header before it touches pixels. Offering text works
 * the other way round: xclip is left running and handed to the caller, because a selection lasts
 * only as long as its owner.
 */
#include "harness/clipboard.h"

#include <cstdint>
#include <fstream>

#include "support/process.h"

namespace e2e {
namespace {

// Little-endian read from the highest byte down: the bytes 36 00 00 00 (hex) give 54. The caller
// must know that at + bytes lies within b.
std::uint32_t Le(const std::string& b, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

std::optional<Image> DecodeBmp(const std::string& b) {
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets read
  // below are all present.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const std::uint32_t offset = Le(b, 10, 4);
  const std::int32_t width = static_cast<std::int32_t>(Le(b, 18, 4));
  const std::int32_t raw_height = static_cast<std::int32_t>(Le(b, 22, 4));
  const int bpp = static_cast<int>(Le(b, 28, 2));
  const std::uint32_t compression = Le(b, 30, 4);
  // BI_RGB, or BI_BITFIELDS with the usual masks for 32 bits.
  if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3) || width <= 0 || raw_height == 0)
    return std::nullopt;
  // A negative height marks a picture stored with its top row first.
  const bool bottom_up = raw_height > 0;
  const int height = bottom_up ? raw_height : -raw_height;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
  const size_t stride = ((static_cast<size_t>(width) * bpp / 8) + 3) & ~size_t{3};
  // The pixel loop indexes b without further checks, so every row must fit in the file.
  if (offset + stride * height > b.size()) return std::nullopt;
  Image img(width, height);
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file of height 3, y = 0 reads stored row 2.
    const size_t row = offset + stride * (bottom_up ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const size_t p = row + static_cast<size_t>(x) * (bpp / 8);
      // Pixels are stored blue first; the fourth byte of a 32-bit pixel is ignored.
      const TColor blue = static_cast<unsigned char>(b[p]);
      const TColor green = static_cast<unsigned char>(b[p + 1]);
      const TColor red = static_cast<unsigned char>(b[p + 2]);
      img.Set(x, y, red | (green << 8) | (blue << 16));
    }
  }
  return img;
}

std::optional<Image> ReadClipboardImage(const std::string& display, const std::string& dir) {
  const std::string out = dir + "/clipboard.bmp";
  ChildProcess xclip({"xclip", "-selection", "clipboard", "-t", "image/bmp", "-o"}, {{"DISPLAY", display}}, out);
  if (!xclip.WaitExit(std::chrono::milliseconds(10000)) || xclip.ExitStatus() != 0) return std::nullopt;
  return DecodeBmp(ReadFile(out));
}

std::unique_ptr<ChildProcess> OfferClipboardText(const std::string& display, const TempDir& dir,
                                                 const std::string& name, const std::string& text) {
  const std::string source = dir.File(name + ".txt");
  {
    // The block closes the stream, so the whole text is in the file before xclip opens it.
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // -quiet keeps xclip in the foreground, so it stays the process started here.
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", source},
      std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display}}, dir.File(name + ".log"));
}

std::optional<std::string> ReadClipboardTarget(const std::string& display, const std::string& dir,
                                               const std::string& target) {
  const std::string out = dir + "/clipboard.target";
  ChildProcess xclip({"xclip", "-selection", "clipboard", "-t", target, "-o"}, {{"DISPLAY", display}}, out);
  if (!xclip.WaitExit(std::chrono::milliseconds(10000)) || xclip.ExitStatus() != 0) return std::nullopt;
  return ReadFile(out);
}

}  // namespace e2e
