#pragma once
#include "raster/bitmap.h"
#include "platform/controls.h"

constexpr int kSwatchCount = 16;
constexpr int kSwatchSize = 8;

// The colour of swatch index (0..15); swatches 8..15 are half-tone versions of 0..7.
TColor SwatchColor(int index);
// Adds the 16 swatches, 8 x 8 each, in index order.
void LoadSwatches(TImageList& list);
