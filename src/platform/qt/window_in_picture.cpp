#include "platform/qt/window_in_picture.h"

#include <algorithm>

namespace {

// Another program's pixels may equal ours here and there (a shared background colour), never
// nearly all of them.
constexpr double kHeldShare = 0.9;

}  // namespace

bool PictureHolds(const TBitmap& picture, const QImage& look, QPoint at) {
  const QImage rgb = look.convertToFormat(QImage::Format_RGBX8888);  // the bytes of a TPixel
  const int left = std::max(0, at.x()), top = std::max(0, at.y());
  const int right = std::min(picture.Width(), at.x() + rgb.width());
  const int bottom = std::min(picture.Height(), at.y() + rgb.height());
  if (left >= right || top >= bottom) return false;
  long same = 0;
  for (int y = top; y < bottom; ++y) {
    const TPixel* shown = picture.ScanLine(y);
    const auto* ours = reinterpret_cast<const TPixel*>(rgb.constScanLine(y - at.y()));
    for (int x = left; x < right; ++x) same += ToColor(shown[x]) == ToColor(ours[x - at.x()]);
  }
  const long all = static_cast<long>(right - left) * (bottom - top);
  return same >= kHeldShare * static_cast<double>(all);
}
