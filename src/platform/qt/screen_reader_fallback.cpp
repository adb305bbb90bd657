/*
 * Joins two screen readers into one that owns both and starts with the first on each call.
 */
#include "platform/qt/screen_reader_fallback.h"

#include <stdexcept>
#include <string>
#include <utility>

ScreenReader WithFallback(ScreenReader first, ScreenReader second) {
  return [first = std::move(first), second = std::move(second)](TBitmap& dest, QPoint origin, QSize screen) {
    // Only std::runtime_error brings in the second reader; other exceptions go straight to the
    // caller.
    try {
      first(dest, origin, screen);
      return;
    } catch (const std::runtime_error& refused) {
      try {
        second(dest, origin, screen);
      } catch (const std::runtime_error& failed) {
        throw std::runtime_error(std::string(refused.what()) + "\n" + failed.what());
      }
    }
  };
}
