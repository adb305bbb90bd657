#pragma once
// The screen-sized composition of the display from background and ink layer.
void RegisterComposeBenchmarks();
