/*
 * Draws a widget through an offscreen copy whose key-coloured pixels are zeroed, or directly when
 * no clearing applies.
 */
#include "platform/qt/key_clear_effect.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "raster/color.h"

void KeyClearEffect::draw(QPainter* painter) {
  if (!key_.clear || bypass_) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
  if (source.isNull()) return;
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRgb key = kOpaque | ColorToRgb(key_.key);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == key) row[x] = 0;
  }
  image.setDevicePixelRatio(source.devicePixelRatio());
  painter->save();
  // Offset and pixels are already in device coordinates; the painter's transform would move them
  // twice.
  painter->setWorldTransform(QTransform());
  // Blending would keep what lies beneath the zeroed pixels; Source overwrites it, alpha included.
  painter->setCompositionMode(QPainter::CompositionMode_Source);
  painter->drawImage(offset, image);
  painter->restore();
}
