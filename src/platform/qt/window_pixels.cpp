#include "platform/qt/window_pixels.h"

#include <algorithm>

#include "platform/qt/widget_geometry.h"

namespace {

// Copies the part of a layer's row that falls in x0..x1-1; the layer's row starts at
// window column `left`, holds `width` pixels and lies at `row` (nullptr: not on this row).
void Overlay(const TPixel* row, int left, int width, int x0, int x1, TPixel* out) {
  if (!row) return;
  const int from = std::max(x0, left), to = std::min(x1, left + width);
  if (from < to) std::copy(row + (from - left), row + (to - left), out + (from - x0));
}

const TPixel* SurfaceRow(const TBitmap& b, int row) {
  return row >= 0 && row < b.Height() ? b.ScanLine(row) : nullptr;
}

}  // namespace

void WindowPixels::setToolbar(const QImage& image, const QRect& at) {
  toolbar_image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGBA8888);
  toolbar_at_ = QRect(at.topLeft(), toolbar_image_.size());
}

void WindowPixels::ReadRow(int y, int x0, int x1, TPixel* out) const {
  const TPixel* picture_row = nullptr;
  int picture_left = 0, picture_width = 0;
  if (picture_.HasPicture() && picture_.Visible()) {
    const TBitmap& b = picture_.Picture();
    const int top = ClampToInt(picture_.Top());
    picture_left = ClampToInt(picture_.Left());
    picture_width = std::min(b.Width(), picture_.Width());
    if (y - top < picture_.Height()) picture_row = SurfaceRow(b, y - top);
  }
  // The window's own colour where no picture lies (mostly nowhere: the picture fills the window).
  if (!picture_row || picture_left > x0 || picture_left + picture_width < x1)
    std::fill(out, out + (x1 - x0), ToPixel(clWhite));
  Overlay(picture_row, picture_left, picture_width, x0, x1, out);
  if (loupe_.HasPicture() && loupe_.Visible()) {
    const TBitmap& b = loupe_.Picture();
    const int left = ClampToInt(loupe_.Left()), top = ClampToInt(loupe_.Top());
    const int height = std::min(b.Height(), loupe_.Height());
    if (y - top < height) Overlay(SurfaceRow(b, y - top), left, std::min(b.Width(), loupe_.Width()), x0, x1, out);
  }
  if (!toolbar_image_.isNull() && y >= toolbar_at_.top() && y <= toolbar_at_.bottom()) {
    const auto* row = reinterpret_cast<const TPixel*>(toolbar_image_.constScanLine(y - toolbar_at_.top()));
    Overlay(row, toolbar_at_.left(), toolbar_image_.width(), x0, x1, out);
  }
}
