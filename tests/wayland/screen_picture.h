#pragma once
// Pictures of the session's output as the tests compare them: 32-bit RGB, exact per pixel.
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "harness/image.h"

// Where a and b differ outside the excluded rectangles, as "N pixels, first at x,y: #a != #b";
// "" when nowhere. Pictures of different sizes differ everywhere.
std::string Differences(const QImage& a, const QImage& b, const std::vector<QRect>& excluded = {});

// The same pixels as the drawing core's pictures, and back.
e2e::Image ToModelImage(const QImage& picture);
QImage ToPicture(const e2e::Image& image);
