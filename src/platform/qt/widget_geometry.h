#pragma once
// Where the controls' coordinates meet Qt's: 64-bit positions as widget ints, and a widget's
// logical rectangle in device pixels and back.
#include <QRect>
#include <algorithm>
#include <cstdint>

// A control's 64-bit position as a widget coordinate. Qt copes only with coordinates far
// smaller than an int's, and within these limits adding a width or a height cannot overflow.
inline int ClampToInt(std::int64_t v) {
  constexpr std::int64_t kLimit = 1 << 24;
  return static_cast<int>(std::clamp<std::int64_t>(v, -kLimit, kLimit));
}

// A widget's logical rectangle in device pixels, and back (covering every touched pixel).
QRect ToDevice(const QRect& logical, qreal dpr);
QRect ToLogical(const QRect& device, qreal dpr);
