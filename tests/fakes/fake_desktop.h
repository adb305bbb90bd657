#pragma once
// A desktop for tests: the test sets the clock, the keys, the screen and what the
// clipboard does; the fake records what the form asked of it.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "raster/bitmap.h"
#include "platform/desktop.h"

class FakeDesktop : public Desktop {
 public:
  // Settable inputs.
  std::uint32_t now = 1'000'000;
  bool shift_down = false;
  bool ctrl_down = false;
  int screen_width = 64;
  int screen_height = 48;
  // The primary screen's pixels; resized to the screen (white where new) at each capture.
  TBitmap screen;
  bool capture_fails = false;
  bool answer_yes = true;
  std::optional<std::string> clipboard_error;  // set: the clipboard cannot be taken
  bool hot_key_taken = false;                  // another client holds Shift+Tab
  std::vector<std::string> missing_cursors;    // cursor resources with no image to load

  // What the form did.
  int captures = 0;
  int failed_captures = 0;  // those that threw because capture_fails was set
  int refreshes = 0;
  // Each activation of the window, as the number of transparency changes before it.
  std::vector<std::size_t> activations;
  int cursor = 0;
  std::vector<std::pair<int, std::string>> loaded_cursors;  // id and resource, in order asked
  bool hot_key_registered = false;
  int hot_key_id = 0;  // the id it was registered under
  std::vector<TWindowTransparency> transparency_log;
  std::vector<std::string> questions;  // text|caption|yes|no
  std::vector<std::string> errors;     // message|caption of each error box, in order shown
  // Called as each error box shows, before it is recorded (to check the form's state then).
  std::function<void()> on_error;
  bool closed = false;
  std::optional<TBitmap> clipboard;  // what the clipboard holds
  // Called at each capture, before the pixels are read (to check the window's state then).
  std::function<void()> on_capture;

  // Saving pictures: the clock, the environment, the files and folders there are.
  TLocalTime local_time{2026, 3, 7, 9, 5, 4};
  std::map<std::string, std::string> env;
  std::string home = "/home/ann";
  std::map<std::string, std::string> text_files;
  std::set<std::string> folders;
  std::set<std::string> files;  // names taken; every picture written joins them
  std::optional<std::string> write_error;  // set: writing a picture fails with this reason
  struct Written {
    std::string path;
    bool key_transparent = false;
    std::unique_ptr<TBitmap> picture;
  };
  std::vector<Written> written;  // in order
  std::vector<std::pair<std::string, std::string>> notifications;  // summary, body

  std::uint32_t GetTickCount() override { return now; }
  bool IsKeyDown(TKey key) override { return key == TKey::Shift ? shift_down : ctrl_down; }
  int ScreenWidth() override { return screen_width; }
  int ScreenHeight() override { return screen_height; }
  void CaptureScreen(TBitmap& dest) override;
  void RegisterHotKey(int id) override {
    hot_key_registered = !hot_key_taken;
    hot_key_id = id;
  }
  // Releasing under another id than the registered one releases nothing, as on X.
  void UnregisterHotKey(int id) override {
    if (id == hot_key_id) hot_key_registered = false;
  }
  bool LoadCursor(int id, const std::string& resource) override {
    loaded_cursors.emplace_back(id, resource);
    return std::find(missing_cursors.begin(), missing_cursors.end(), resource) == missing_cursors.end();
  }
  void SetCursor(int id) override { cursor = id; }
  void ApplyTransparency(const TWindowTransparency& state) override { transparency_log.push_back(state); }
  void Refresh() override { ++refreshes; }
  void ActivateWindow() override { activations.push_back(transparency_log.size()); }
  bool AskYesNo(const std::string& text, const std::string& caption, const std::string& yes,
                const std::string& no) override {
    questions.push_back(text + "|" + caption + "|" + yes + "|" + no);
    return answer_yes;
  }
  void ShowError(const std::string& message, const std::string& caption) override {
    if (on_error) on_error();
    errors.push_back(message + "|" + caption);
  }
  void SetClipboardBitmap(const TBitmap& b) override;
  void CloseWindow() override { closed = true; }
  TLocalTime LocalTime() override { return local_time; }
  std::string GetEnv(const std::string& name) override {
    const auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  std::string HomeFolder() override { return home; }
  std::optional<std::string> ReadTextFile(const std::string& path) override {
    const auto it = text_files.find(path);
    if (it == text_files.end()) return std::nullopt;
    return it->second;
  }
  bool FolderExists(const std::string& path) override { return folders.count(path) > 0; }
  bool WritePng(const TBitmap& b, bool key_transparent, const std::string& path) override;
  void Notify(const std::string& summary, const std::string& body) override {
    notifications.emplace_back(summary, body);
  }

  // Fills the screen with a pattern no pen colour produces, so a snapshot is recognisable.
  void PaintScreenPattern(std::uint32_t seed = 1);
};
