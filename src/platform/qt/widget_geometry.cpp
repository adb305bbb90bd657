/*
 * Converts rectangles between logical and device pixels by scaling their edges and rounding these
 * outwards.
 */
#include "platform/qt/widget_geometry.h"

#include <cmath>

QRect ToDevice(const QRect& logical, qreal dpr) {
  if (dpr == 1.0) return logical;
  // At a ratio of 1.5, x 1 and width 1 give the edges 1.5 and 3, so left 1 and width 2.
  const int left = static_cast<int>(std::floor(logical.x() * dpr));
  const int top = static_cast<int>(std::floor(logical.y() * dpr));
  const int right = static_cast<int>(std::ceil((logical.x() + logical.width()) * dpr));
  const int bottom = static_cast<int>(std::ceil((logical.y() + logical.height()) * dpr));
  return QRect(left, top, right - left, bottom - top);
}

QRect ToLogical(const QRect& device, qreal dpr) {
  if (dpr == 1.0) return device;
  // Going back may grow it: device 1 to 3 becomes logical 0 to 2.
  const int left = static_cast<int>(std::floor(device.x() / dpr));
  const int top = static_cast<int>(std::floor(device.y() / dpr));
  const int right = static_cast<int>(std::ceil((device.x() + device.width()) / dpr));
  const int bottom = static_cast<int>(std::ceil((device.y() + device.height()) / dpr));
  return QRect(left, top, right - left, bottom - top);
}
