#pragma once
// A picture of the output brought to the size of the screen the program works on, for every
// source that draws the output at its own scale (the compositor's copy, the desktop portal's
// picture). sway's XWayland is unscaled, so on a HiDPI output (scale 2) the X screen has half the output's pixels
// each way while the compositor copies the output in its own. At a fractional scale (1.5) the
// compositor announces the next whole scale (2) and the overlay's pixels are the output's
// logical ones times that: more than the output has (1706 x 1066 on a 1280 x 800 output).
#include "raster/bitmap.h"

// The whole factor n by which `frame` is dest's size both ways; 0 when there is none.
int WholeFactor(int frame_width, int frame_height, int dest_width, int dest_height);

// Each pixel of dest the rounded mean of its n x n square of frame (frame is n times dest's size
// both ways): exact where each square is one colour, as for a window the compositor drew at n
// times its pixels; opaque.
void ReduceByWholeFactor(const TBitmap& frame, int n, TBitmap& dest);

// Whether frame and dest are one picture at two sizes: the same ratio both ways, each side
// rounded to whole pixels by the compositor.
bool SameScaleBothWays(int frame_width, int frame_height, int dest_width, int dest_height);

// dest from frame at any ratio, each pixel interpolated between its four nearest (bilinear):
// smooth, exact only where the picture is one colour; opaque.
void Resample(const TBitmap& frame, TBitmap& dest);
