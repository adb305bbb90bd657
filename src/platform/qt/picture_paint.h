#pragma once
// Showing a surface on a widget pixel for pixel.
#include <QRect>

#include "raster/bitmap.h"

class QPainter;

// What the see-through key asks of the painting: with `clear` set (a window whose alpha the
// compositing manager shows), pixels of exactly `key` are written fully transparent and all
// others opaque; otherwise every pixel is written opaque.
struct PaintKey {
  bool clear = false;
  TPixel key = 0;
};

// Paints the part `area` of b (surface pixels, which are device pixels) at the same place
// of the painter's device, 1:1 whatever the device pixel ratio. Returns the part painted.
QRect PaintSurface(QPainter& painter, const TBitmap& b, const QRect& area, const PaintKey& key);
