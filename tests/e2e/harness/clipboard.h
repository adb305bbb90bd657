#pragma once
// Reading the picture that the X clipboard holds, as another program pastes it.
#include <optional>
#include <string>

#include "harness/image.h"

namespace e2e {

// Decodes an uncompressed 24- or 32-bit BMP file (bottom-up or top-down); nullopt otherwise.
std::optional<Image> DecodeBmp(const std::string& bytes);

// Asks the clipboard's owner for its image/bmp target (through xclip) and decodes it;
// nullopt when there is no such picture. dir receives the transfer file.
std::optional<Image> ReadClipboardImage(const std::string& display, const std::string& dir);

}  // namespace e2e
