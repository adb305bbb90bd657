#pragma once
// The scale of the session's first output (the one the toolkit takes for its primary screen),
// asked before the toolkit connects.

// wl_output's integer scale of the first output the compositor announces (a fractional scale
// is announced rounded up); 1 when there is no compositor, no output, or it says none.
int FirstOutputScale();
