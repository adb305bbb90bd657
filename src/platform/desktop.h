#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "raster/bitmap.h"
#include "raster/color.h"

// The window's transparency as four properties: whole-window opacity and a colour key.
struct TWindowTransparency {
  bool AlphaBlend = true;
  std::uint8_t AlphaBlendValue = 255;
  bool TransparentColor = false;
  TColor TransparentColorValue = clWhite;
  friend bool operator==(const TWindowTransparency&, const TWindowTransparency&) = default;
};

enum class TKey { Shift, Ctrl };

// The clipboard could not be taken; what() is the system's reason.
struct ClipboardError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A picture could not be written; what() is the system's reason.
struct SaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The wall clock in local time.
struct TLocalTime {
  int Year = 0, Month = 0, Day = 0;  // Month and Day from 1
  int Hour = 0, Minute = 0, Second = 0;
};

// Services of the window system that the form uses. The real one lives in
// platform/qt; tests use a fake whose clock, keys, screen and clipboard they set.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Milliseconds from a fixed start, as an unsigned 32-bit count that wraps.
  virtual std::uint32_t GetTickCount() = 0;
  // Live state of the keyboard: either Shift, either Ctrl.
  virtual bool IsKeyDown(TKey key) = 0;

  // Size of the primary screen in pixels, read at the call.
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Copies the primary screen's pixels from (0, 0) into dest, which has the size to copy.
  // Throws std::runtime_error when the screen cannot be read.
  virtual void CaptureScreen(TBitmap& dest) = 0;

  // The global hot key Shift+Tab under an id; a failure is not reported.
  virtual void RegisterHotKey(int id) = 0;
  virtual void UnregisterHotKey(int id) = 0;

  // Installs a cursor image under an id of the screen's cursor table; false if missing.
  virtual bool LoadCursor(int id, const std::string& resource) = 0;
  // The cursor every window of the program shows (0: the default arrow).
  virtual void SetCursor(int id) = 0;

  // Brings the window into the state the four properties describe.
  virtual void ApplyTransparency(const TWindowTransparency& state) = 0;
  // Repaints the window at once.
  virtual void Refresh() = 0;
  // Gives the window the keyboard focus, as far as the window system allows; a refusal is
  // not reported.
  virtual void ActivateWindow() = 0;

  // A modal question with two buttons, the first the default; true for the first.
  virtual bool AskYesNo(const std::string& text, const std::string& caption, const std::string& yes,
                        const std::string& no) = 0;
  // The application's error box: message under caption, an OK button; returns once it is
  // closed.
  virtual void ShowError(const std::string& message, const std::string& caption) = 0;
  // Replaces the clipboard's contents by a copy of b. Throws ClipboardError.
  virtual void SetClipboardBitmap(const TBitmap& b) = 0;
  // Closes the main window for good and ends the program's event loop.
  virtual void CloseWindow() = 0;

  // The local time now.
  virtual TLocalTime LocalTime() = 0;
  // An environment variable's value; empty when it is not set.
  virtual std::string GetEnv(const std::string& name) = 0;
  // The user's home folder.
  virtual std::string HomeFolder() = 0;
  // A text file's whole content; nothing when it cannot be read.
  virtual std::optional<std::string> ReadTextFile(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  // Writes b as a PNG file at path, with keyTransparent its KeyColor pixels fully
  // transparent. Never replaces a file and never leaves a part of one: the picture goes to a
  // temporary file in the same folder, which then takes the name only if it is free. False
  // when the name is taken; throws SaveError when the picture cannot be written.
  virtual bool WritePng(const TBitmap& b, bool keyTransparent, const std::string& path) = 0;
  // A desktop notification, when the session has a service that shows them.
  virtual void Notify(const std::string& summary, const std::string& body) = 0;
};
