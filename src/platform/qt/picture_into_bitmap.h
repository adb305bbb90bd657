#pragma once
// A picture the desktop handed over (a file, a compositor's raw pixels) as the surface's pixels.
#include <QImage>

#include "raster/bitmap.h"

// Fills dest's top-left part, as large as both, with the picture's pixels (any format; alpha
// is dropped).
void FillFromPicture(const QImage& picture, TBitmap& dest);
