#pragma once
// Whether a picture of the screen still holds a piece of our own window: the window system
// hid the window, but the picture was read before the screen showed that (a compositing
// manager repaints on its own time, late under load).
#include <QImage>
#include <QPoint>

#include "raster/bitmap.h"

// True when most of `look` (the piece as it shows: any format) lies in `picture` at `at`,
// pixel for pixel. Only the part inside the picture counts; none inside: false.
bool PictureHolds(const TBitmap& picture, const QImage& look, QPoint at);
