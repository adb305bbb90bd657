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

// One row of surface pixels as 32-bit Qt pixels (0xAARRGGBB): opaque, or with `key.clear`
// the key's pixels fully transparent.
void WriteRow(const TPixel* src, int n, const PaintKey& key, quint32* dst) {
  if (!key.clear) {
    for (int x = 0; x < n; ++x) dst[x] = kOpaque | ColorToRgb(src[x]);
    return;
  }
  const TColor key_color = ToColor(key.key);
  for (int x = 0; x < n; ++x) dst[x] = ToColor(src[x]) == key_color ? 0u : kOpaque | ColorToRgb(src[x]);
}

QImage WithKeyCleared(const TBitmap& b, const QRect& area, TPixel key) {
  QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < area.height(); ++y)
    WriteRow(b.ScanLine(area.y() + y) + area.x(), area.width(), PaintKey{true, key},
             reinterpret_cast<quint32*>(out.scanLine(y)));
  return out;
}

// Opaque pixels read the same in all three formats; transparent ones (0) too.
bool Is32BitRgb(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

// The 32-bit image the painter draws into, when it draws there unclipped, opaque and unscaled
// at a whole-pixel offset (set in `offset`); nullptr otherwise.
QImage* UnscaledTarget(QPainter& painter, QPoint& offset) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() || painter.opacity() != 1.0)
    return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (!Is32BitRgb(image->format())) return nullptr;
  if (image->devicePixelRatio() != 1.0 || painter.device()->devicePixelRatioF() != 1.0) return nullptr;
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return nullptr;
  offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  return image;
}

// Where the painter draws unscaled into a 32-bit image (a window's backing store, in the
// usual case), the pixels are written straight into it: drawing the surface as an image
// would convert the whole area into a temporary image first, a full screen's worth when
// the window first shows. Returns false where that does not apply.
bool PaintDirect(QPainter& painter, const TBitmap& b, const QRect& part, const PaintKey& key) {
  QPoint offset;
  QImage* image = UnscaledTarget(painter, offset);
  if (!image) return false;
  const QRect target = part.translated(offset);
  if (!image->rect().contains(target)) return false;
  // The widget's system clip (what is to be painted, less the children and siblings above it)
  // holds for these writes as for the painter's.
  QRegion region(target);
  if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty()) region &= system;
  for (const QRect& r : region)
    for (int y = r.top(); y <= r.bottom(); ++y)
      WriteRow(b.ScanLine(y - offset.y()) + (r.left() - offset.x()), r.width(), key,
               reinterpret_cast<quint32*>(image->scanLine(y)) + r.left());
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
