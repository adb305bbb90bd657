#include "platform/qt/picture_paint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <cmath>

namespace {

// The surface's bytes as Qt sees them: red, green, blue, then an alpha byte to ignore.
QImage View(const TBitmap& b, const QRect& area) {
  const auto* first = reinterpret_cast<const uchar*>(b.ScanLine(area.y()) + area.x());
  return QImage(first, area.width(), area.height(), static_cast<qsizetype>(b.Width()) * 4,
                QImage::Format_RGBX8888);
}

QImage WithKeyCleared(const TBitmap& b, const QRect& area, TPixel key) {
  QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
  const TColor key_color = ToColor(key);
  for (int y = 0; y < area.height(); ++y) {
    const TPixel* src = b.ScanLine(area.y() + y) + area.x();
    auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
    for (int x = 0; x < area.width(); ++x) {
      const TColor c = ToColor(src[x]);
      dst[x] = c == key_color ? 0u : kOpaque | ColorToRgb(c);
    }
  }
  return out;
}

// A surface pixel as a 32-bit Qt pixel (0xAARRGGBB): red and blue trade places.
inline quint32 Opaque(TPixel p) { return kOpaque | ColorToRgb(p); }

// Where the painter draws unscaled into a 32-bit image (a window's backing store, in the
// usual case), the pixels are written straight into it: drawing the surface as an image
// would convert the whole area into a temporary image first, a full screen's worth when
// the window first shows. Returns false where that does not apply.
bool PaintDirect(QPainter& painter, const TBitmap& b, const QRect& part, const PaintKey& key) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() || painter.opacity() != 1.0)
    return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  // Opaque pixels read the same in all three; transparent ones (0) too.
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  if (image->devicePixelRatio() != 1.0 || painter.device()->devicePixelRatioF() != 1.0) return false;
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
  const QRect target = part.translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (!image->rect().contains(target)) return false;
  // The widget's system clip (what is to be painted, less the children and siblings above it)
  // holds for these writes as for the painter's.
  QRegion region(target);
  if (const QRegion system = engine->systemClip(); !system.isEmpty()) region &= system;
  const TPixel key_pixel = key.key & 0xFFFFFFu;
  const int dx = static_cast<int>(t.dx()), dy = static_cast<int>(t.dy());
  for (const QRect& r : region) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const TPixel* src = b.ScanLine(y - dy) + (r.left() - dx);
      auto* dst = reinterpret_cast<quint32*>(image->scanLine(y)) + r.left();
      const int n = r.width();
      if (key.clear) {
        for (int x = 0; x < n; ++x) dst[x] = (src[x] & 0xFFFFFFu) == key_pixel ? 0u : Opaque(src[x]);
      } else {
        for (int x = 0; x < n; ++x) dst[x] = Opaque(src[x]);
      }
    }
  }
  return true;
}

}  // namespace

QRect PaintSurface(QPainter& painter, const TBitmap& b, const QRect& area, const PaintKey& key) {
  const QRect part = area & QRect(0, 0, b.Width(), b.Height());
  if (part.isEmpty()) return {};
  if (PaintDirect(painter, b, part, key)) return part;
  const qreal dpr = painter.device()->devicePixelRatioF();
  QImage image = key.clear ? WithKeyCleared(b, part, key.key) : View(b, part);
  // Tagging the image with the device's ratio makes Qt copy its pixels unscaled.
  image.setDevicePixelRatio(dpr);
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPointF(part.x() / dpr, part.y() / dpr), image);
  painter.setCompositionMode(mode);
  return part;
}
