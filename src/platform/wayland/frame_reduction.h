#pragma once
// A picture of the output at a whole multiple of the size wanted, brought down to it: sway's
// XWayland is unscaled, so on a HiDPI output (scale 2) the X screen has half the output's pixels
// each way while the compositor copies the output in its own.
#include "raster/bitmap.h"

// The whole factor n by which `frame` is dest's size both ways; 0 when there is none.
int WholeFactor(int frame_width, int frame_height, int dest_width, int dest_height);

// Each pixel of dest the rounded mean of its n x n square of frame (frame is n times dest's size
// both ways): exact where each square is one colour, as for a window the compositor drew at n
// times its pixels; opaque.
void ReduceByWholeFactor(const TBitmap& frame, int n, TBitmap& dest);
