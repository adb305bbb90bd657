#pragma once
// Where the controls' coordinates meet Qt's: 64-bit positions as widget ints, and a widget's
// logical rectangle in device pixels and back.
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <limits>

// A control's position as a widget coordinate. Half the int range at most, so that adding a
// width or a height to it cannot overflow.
inline int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                   std::numeric_limits<int>::max() / 2));
}

// A widget's logical rectangle in device pixels, and back (covering every touched pixel).
QRect ToDevice(const QRect& logical, qreal dpr);
QRect ToLogical(const QRect& device, qreal dpr);
