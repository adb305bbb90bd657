/*
 * Takes every kind of picture the tests meet to 32-bit RGB, so that one pixel comparison serves
 * them all. The two waiting functions poll a caller's screen function: one runs Differences on
 * each picture until nothing differs, the other compares each picture with the one before it.
 * Neither throws on a timeout: the returned text or null image tells.
 */
#include "screen_picture.h"

#include <QColor>

#include "raster/color.h"
#include "support/wait.h"

std::string Differences(const QImage& a, const QImage& b, const std::vector<QRect>& excluded) {
  if (a.size() != b.size())
    return "the sizes differ: " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
           std::to_string(b.width()) + "x" + std::to_string(b.height());
  const QImage left = a.convertToFormat(QImage::Format_RGB32), right = b.convertToFormat(QImage::Format_RGB32);
  long count = 0;
  std::string first;
  for (int y = 0; y < left.height(); ++y) {
    const auto* row_a = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* row_b = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      if (row_a[x] == row_b[x]) continue;
      bool outside = true;
      // An excluded pixel is neither counted nor reported; with no rectangles, outside stays true.
      for (const QRect& r : excluded) outside = outside && !r.contains(x, y);
      // The old count is tested, so only the first differing pixel writes its place and colours.
      if (outside && count++ == 0)
        first = std::to_string(x) + "," + std::to_string(y) + ": " + QColor(row_a[x]).name().toStdString() +
                " != " + QColor(row_b[x]).name().toStdString();
    }
  }
  return count ? std::to_string(count) + " pixels, first at " + first : "";
}

e2e::Image ToModelImage(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  e2e::Image image(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) image.Set(x, y, RgbToColor(row[x] & 0xFFFFFFu));
  }
  return image;
}

QImage ToPicture(const e2e::Image& image) {
  QImage picture(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Format_RGB32 wants the unused top byte to be 0xFF.
    for (int x = 0; x < image.width; ++x) row[x] = 0xFF000000u | ColorToRgb(image.At(x, y));
  }
  return picture;
}

std::string PictureBecomes(const std::function<QImage()>& screen, const QImage& expected,
                           const std::vector<QRect>& excluded, std::chrono::milliseconds timeout) {
  std::string difference = "no picture";
  WaitUntil(
      [&] {
        const QImage now = screen();
        // A null picture leaves the difference of an earlier try in place, so a timeout reports
        // the last real comparison.
        if (now.isNull()) return false;
        difference = Differences(now, expected, excluded);
        return difference.empty();
      },
      timeout, std::chrono::milliseconds(20));
  return difference;
}

QImage SettledPicture(const std::function<QImage()>& screen) {
  QImage last, now;
  const bool settled = WaitUntil(
      [&] {
        now = screen();
        // The first picture meets a null last, so at least two are taken. A null picture in
        // between is stored too and starts the comparison over.
        const bool same = !now.isNull() && now == last;
        last = now;
        return same;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(50));
  return settled ? now : QImage();
}

QImage ToPicture(const TBitmap& surface) {
  QImage picture(surface.Width(), surface.Height(), QImage::Format_RGB32);
  for (int y = 0; y < surface.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < surface.Width(); ++x) row[x] = 0xFF000000u | ColorToRgb(ToColor(surface.ScanLine(y)[x]));
  }
  return picture;
}
