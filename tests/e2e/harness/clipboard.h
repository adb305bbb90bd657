#pragma once
// Reading the picture that the X clipboard holds, as another program pastes it.
#include <memory>
#include <optional>
#include <string>

#include "harness/image.h"
#include "support/process.h"

namespace e2e {

// Decodes an uncompressed 24- or 32-bit BMP file (bottom-up or top-down); nullopt otherwise.
std::optional<Image> DecodeBmp(const std::string& bytes);

// Asks the clipboard's owner for its image/bmp target (through xclip) and decodes it;
// nullopt when there is no such picture. dir receives the transfer file.
std::optional<Image> ReadClipboardImage(const std::string& display, const std::string& dir);

// Another program's text on the clipboard: an xclip that takes the CLIPBOARD selection
// with text and serves it until another client takes the selection (then it exits).
// Returns once the process runs; the caller waits for the ownership to change.
std::unique_ptr<ChildProcess> OfferClipboardText(const std::string& display, const TempDir& dir,
                                                 const std::string& name, const std::string& text);

// The bytes of one target of the clipboard (through xclip, which follows INCR transfers);
// nullopt when the owner gives none.
std::optional<std::string> ReadClipboardTarget(const std::string& display, const std::string& dir,
                                               const std::string& target);
// The clipboard's text (UTF8_STRING) as another program pastes it.
inline std::optional<std::string> ReadClipboardText(const std::string& display, const std::string& dir) {
  return ReadClipboardTarget(display, dir, "UTF8_STRING");
}

}  // namespace e2e
