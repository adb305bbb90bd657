#pragma once
// Block transfers between bitmaps: 1:1 draws (opaque or with a transparent colour), the
// two-layer composition, nearest-neighbour stretching and plain block copies. Each clips
// to both bitmaps and returns the rectangle it wrote.
#include "raster/bitmap.h"
#include "raster/canvas.h"
#include "raster/raster_blitter.h"

namespace raster {

TDirty DrawBitmap(TBitmap& dst, TCoord x, TCoord y, const TBitmap& b);
// Draw(below) then Draw(above); one pass when the layers have one size and below is opaque.
TDirty DrawLayers(TBitmap& dst, TCoord x, TCoord y, const TBitmap& below, const TBitmap& above);
// Within area, what DrawLayers(dst, 0, 0, below, above) gives, writing only the pixels
// that differ and returning their bounds; where the three sizes differ or below is
// transparent, DrawLayers on the whole surface.
TDirty ComposeLayers(TBitmap& dst, const TCanvasRect& area, const TBitmap& below, const TBitmap& above);
TDirty StretchBitmap(TBitmap& dst, const TCanvasRect& r, const TBitmap& b);
TDirty CopyBlock(TBitmap& dst, TCoord x, TCoord y, TCoord w, TCoord h, const TBitmap& src, TCoord sx, TCoord sy);

}  // namespace raster
