#pragma once
// A picture saved as a PNG file, and the desktop notification that names it.
#include <string>

#include "raster/bitmap.h"

// Writes b as a PNG at path (with key_transparent its KeyColor pixels fully transparent) by
// way of a temporary file in the same folder, which takes the name only while no file has
// it. False when the name is taken; throws SaveError with the system's reason otherwise.
bool WritePngFile(const TBitmap& b, bool key_transparent, const std::string& path);

// Asks the session's notification service to show a notice; nothing when there is none.
void NotifyDesktop(const std::string& summary, const std::string& body);
