#pragma once
// Pictures of the session's output as the tests compare them: 32-bit RGB, exact per pixel.
#include <QImage>
#include <QRect>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "harness/image.h"
#include "raster/bitmap.h"

// Where a and b differ outside the excluded rectangles, as "N pixels, first at x,y: #a != #b";
// "" when nowhere. Pictures of different sizes differ everywhere.
std::string Differences(const QImage& a, const QImage& b, const std::vector<QRect>& excluded = {});

// The same pixels as the drawing core's pictures, and back.
e2e::Image ToModelImage(const QImage& picture);
QImage ToPicture(const e2e::Image& image);
// A surface's pixels (a compositor's copy of the output) as such a picture.
QImage ToPicture(const TBitmap& surface);

// Waits until screen()'s picture equals expected outside the excluded rectangles; "" when it
// does, else the last difference ("no picture" when screen gave none, a null image).
std::string PictureBecomes(const std::function<QImage()>& screen, const QImage& expected,
                           const std::vector<QRect>& excluded, std::chrono::milliseconds timeout);
// Waits until two of screen()'s pictures in a row agree, and returns the second; a null image
// when they never did within 10 s.
QImage SettledPicture(const std::function<QImage()>& screen);
