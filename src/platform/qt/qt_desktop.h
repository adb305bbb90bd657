#pragma once
// The desktop services of the form through Qt and the window system it runs on.
#include <QCursor>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/desktop.h"
#include "platform/qt/live_keys.h"

class MainWindow;
class WindowSystem;

class QtDesktop : public Desktop {
 public:
  // After the application object exists; system: the window system chosen at start, for as
  // long as this object lives.
  explicit QtDesktop(WindowSystem& system);
  ~QtDesktop() override;

  // The window whose services the form asks for (cursor, transparency, refresh, close).
  void attachWindow(MainWindow* window);
  // Called, from the event loop, when the registered hot key is pressed anywhere.
  std::function<void(int id)> hotKeyPressed;

  std::uint32_t GetTickCount() override;
  bool IsKeyDown(TKey key) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  void CaptureScreen(TBitmap& dest) override;
  void RegisterHotKey(int id) override;
  void UnregisterHotKey(int id) override;
  bool LoadCursor(int id, const std::string& resource) override;
  void SetCursor(int id) override;
  void ApplyTransparency(const TWindowTransparency& state) override;
  void Refresh() override;
  void ActivateWindow() override;
  bool AskYesNo(const std::string& text, const std::string& caption, const std::string& yes,
                const std::string& no) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  void SetClipboardBitmap(const TBitmap& b) override;
  void CloseWindow() override;
  TLocalTime LocalTime() override;
  std::string GetEnv(const std::string& name) override;
  std::string HomeFolder() override;
  std::optional<std::string> ReadTextFile(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool WritePng(const TBitmap& b, bool keyTransparent, const std::string& path) override;
  void Notify(const std::string& summary, const std::string& body) override;

 private:
  // The primary screen's rectangle on the whole screen, in device pixels.
  QRect PrimaryScreenDeviceRect();
  // Reads the screen again while the picture still holds the shown window, a few times at most.
  void RetakeWhileWindowShows(TBitmap& dest, QPoint origin);

  WindowSystem& system_;
  MainWindow* window_ = nullptr;
  int hot_key_id_ = 0;
  LiveKeys keys_;
  std::map<int, QCursor> cursors_;
  // The cursor last given to the window: the form asks for it on every pointer move, and each
  // change costs a request to the X server and a flush.
  std::optional<int> shown_cursor_;
};
