#include "platform/qt/picture_into_bitmap.h"

#include <algorithm>

void FillFromPicture(const QImage& picture, TBitmap& dest) {
  const QImage rgbx = picture.convertToFormat(QImage::Format_RGBX8888);
  const int width = std::min(rgbx.width(), dest.Width()), height = std::min(rgbx.height(), dest.Height());
  // RGBX8888 lies in memory as R, G, B, 0xFF: the surface's 0xFFBBGGRR.
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const TPixel*>(rgbx.constScanLine(y));
    std::transform(from, from + width, dest.ScanLine(y), [](TPixel p) { return ToPixel(ToColor(p)); });
  }
}
