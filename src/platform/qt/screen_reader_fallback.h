#pragma once
// A screen reader that turns to a second one where the first fails: KWin hands its pictures only
// to programs that an installed desktop entry names, while the desktop portal asks KWin on a
// program's behalf.
#include <QPoint>
#include <QSize>
#include <functional>

#include "raster/bitmap.h"

using ScreenReader = std::function<void(TBitmap& dest, QPoint origin, QSize screen)>;

// Reads with `first`; where it throws std::runtime_error, with `second`. Throws
// std::runtime_error naming both failures when both fail.
ScreenReader WithFallback(ScreenReader first, ScreenReader second);
