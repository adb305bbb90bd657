/*
 * Gives the brush and canvas methods bodies that leave everything as it was: setters and drawing
 * calls ignore their arguments, and PatternAt and Pixels answer 0 for every coordinate, so callers
 * cannot tell a drawn pixel from an untouched one.
 */
#include "core/canvas.h"
// TODO: the raster engine
void TBrush::SetColor(TColor) {}
void TBrush::SetStyle(TBrushStyle) {}
void TBrush::SetBitmap(const TBitmap*) {}
TPixel TBrush::PatternAt(std::int64_t, std::int64_t) const { return 0; }
void TCanvas::MoveTo(TCoord, TCoord) {}
void TCanvas::LineTo(TCoord, TCoord) {}
void TCanvas::Ellipse(TCoord, TCoord, TCoord, TCoord) {}
void TCanvas::Rectangle(TCoord, TCoord, TCoord, TCoord) {}
void TCanvas::FillRect(const TCanvasRect&) {}
void TCanvas::FrameRect(const TCanvasRect&) {}
TColor TCanvas::Pixels(TCoord, TCoord) const { return 0; }
void TCanvas::SetPixels(TCoord, TCoord, TColor) {}
void TCanvas::Draw(TCoord, TCoord, const TBitmap&) {}
void TCanvas::StretchDraw(const TCanvasRect&, const TBitmap&) {}
void TCanvas::BitBlt(TCoord, TCoord, TCoord, TCoord, const TBitmap&, TCoord, TCoord) {}
void TCanvas::Changed(const TCanvasRect&) {}
