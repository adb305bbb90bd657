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

void WindowPixels::setPieces(const std::vector<Piece>& pieces, TPixel key) {
  pieces_.clear();
  for (const Piece& piece : pieces) {
    if (piece.image.isNull()) continue;
    QImage image = piece.image.convertToFormat(QImage::Format_RGBA8888);
    if (!piece.keyed) {
      // A pixel of the key colour that must not see through is kept a shade off the key.
      for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<TPixel*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
          if (ToColor(row[x]) == ToColor(key) && (row[x] & kOpaque) != 0) row[x] ^= 1;
      }
    }
    pieces_.push_back({std::move(image), QRect(piece.at, piece.image.size()), piece.keyed});
  }
}

QRegion WindowPixels::piecesArea() const {
  QRegion area;
  for (const Shown& piece : pieces_) area += piece.at;
  return area;
}

void WindowPixels::ReadRow(int y, int x0, int x1, TPixel* out) const {
  ReadPicture(y, x0, x1, out);
  if (loupe_.HasPicture() && loupe_.Visible()) {
    const TBitmap& b = loupe_.Picture();
    const int left = ClampToInt(loupe_.Left()), top = ClampToInt(loupe_.Top());
    const int height = std::min(b.Height(), loupe_.Height());
    if (y - top < height) Overlay(SurfaceRow(b, y - top), left, std::min(b.Width(), loupe_.Width()), x0, x1, out);
  }
  for (const Shown& piece : pieces_) OverlayPiece(piece, y, x0, x1, out);
}

void WindowPixels::ReadPicture(int y, int x0, int x1, TPixel* out) const {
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
}

// A keyed piece (the toolbar) lets its key pixels through as the picture does; any other shows
// every pixel it paints.
void WindowPixels::OverlayPiece(const Shown& piece, int y, int x0, int x1, TPixel* out) {
  if (y < piece.at.top() || y > piece.at.bottom()) return;
  const auto* row = reinterpret_cast<const TPixel*>(piece.image.constScanLine(y - piece.at.top()));
  if (piece.keyed) return Overlay(row, piece.at.left(), piece.at.width(), x0, x1, out);
  const int from = std::max(x0, piece.at.left()), to = std::min(x1, piece.at.left() + piece.at.width());
  for (int x = from; x < to; ++x)
    if (const TPixel p = row[x - piece.at.left()]; (p & kOpaque) != 0) out[x - x0] = p;
}
