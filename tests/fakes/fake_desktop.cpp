/*
 * Keeps a desktop's screen, clipboard and picture files in memory, and throws the failures a test
 * has set before it stores anything.
 */
#include "fakes/fake_desktop.h"

#include <algorithm>

void FakeDesktop::CaptureScreen(TBitmap& dest) {
  ++captures;
  // Runs before the failure check and the resize, so the hook can still change both for this
  // capture.
  if (on_capture) on_capture();
  if (capture_fails) {
    ++failed_captures;
    throw std::runtime_error("the screen cannot be read");
  }
  screen.SetSize(screen_width, screen_height);
  // dest keeps the size its caller gave it: with a 64x48 screen, an 80x48 dest is black from
  // column 64 on.
  for (int y = 0; y < dest.Height(); ++y) {
    for (int x = 0; x < dest.Width(); ++x)
      dest.SetPixel(x, y, screen.Contains(x, y) ? screen.Pixel(x, y) : clBlack);
  }
}

void FakeDesktop::SetClipboardBitmap(const TBitmap& b) {
  if (clipboard_error) throw ClipboardError(*clipboard_error);
  clipboard.emplace();
  clipboard->Assign(b);
}

// Components stay within 0x10..0x6F: never a swatch colour (0 or 255) nor KeyColor (192).
void FakeDesktop::PaintScreenPattern(std::uint32_t seed) {
  screen.SetSize(screen_width, screen_height);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      screen.SetPixel(x, y, 0x102030u + ((x * 7 + y * 13 + seed * 31) % 64) * 0x010101u);
}

bool FakeDesktop::WritePng(const TBitmap& b, bool key_transparent, const std::string& path) {
  if (write_error) throw SaveError(*write_error);
  if (!folders.count(path.substr(0, path.rfind('/')))) throw SaveError("No such file or directory");
  // A taken name returns false and records nothing; the throws above come first, so a failed write
  // leaves the name free.
  if (!files.insert(path).second) return false;
  Written w{path, key_transparent, std::make_unique<TBitmap>()};
  w.picture->Assign(b);
  written.push_back(std::move(w));
  return true;
}
