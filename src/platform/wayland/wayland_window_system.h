#pragma once
// A Wayland session whose compositor has a layer shell (sway and the other wlroots compositors,
// KDE Plasma): the main window is an overlay layer surface of ours on Qt's Wayland platform, with
// no shell integration for Qt (PrepareQtForOverlay). Every piece of the interface is drawn
// inside that window: a window of Qt's own would get no role and never show.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/window_system.h"

class GlobalShortcutsPortal;
class WaylandClipboardSource;
class WaylandHotKey;
class WaylandLayerSurface;

// Before the application object exists: Qt makes its surfaces with no role (the name of a shell
// integration that does not exist), and says nothing about that; its pixels are the primary
// output's device pixels at every scale.
void PrepareQtForOverlay();

class WaylandWindowSystem : public WindowSystem {
 public:
  // Fills dest with the part of the desktop's picture at origin (the primary screen's corner, in
  // device pixels), dest's size, on a screen of that size; throws std::runtime_error saying why
  // it cannot.
  using ScreenReader = std::function<void(TBitmap& dest, QPoint origin, QSize screen)>;
  explicit WaylandWindowSystem(ScreenReader read);
  ~WaylandWindowSystem() override;

  // Gives the window's surface its role; without one the program cannot show and ends, saying why.
  void AttachWindow(QWidget& window) override;
  void DetachWindow() override;
  // The buffer's alpha always shows: key pixels are painted clear.
  bool CompositorRunning() override { return true; }
  std::unique_ptr<KeyShape> MakeKeyShape(bool composited) override;
  void SetHidden(bool hidden) override;
  void Activate() override;
  // No client may grab a key for the whole session: where the desktop portal offers global
  // shortcuts (KDE), Shift+Tab is asked for there, and the user may give it another key;
  // elsewhere nothing happens, and the desktop's binding of `lumiscribe --next-mode` serves.
  void GrabHotKey() override;
  void ReleaseHotKey() override;
  bool KeyDown(TKey key) override;
  QSize ScreenSize() override;
  // Qt's pixels are the output's at every scale (PrepareQtForOverlay): the surface's buffer scale.
  int SurfaceScale() override;
  void Capture(TBitmap& dest, QPoint origin, bool wait) override;
  // Through the compositor's data-control where it has it (wayland_clipboard_source.h).
  bool SetClipboardImage(const QImage& picture) override;
  // Our Wayland keeper serves the copied picture after the end (wayland_clipboard_keeper.h).
  void KeepClipboardAfterExit() override;

 private:
  ScreenReader read_;
  QPointer<QWidget> window_;
  std::shared_ptr<WaylandLayerSurface> layer_;  // the key shapes hold it weakly
  std::unique_ptr<WaylandHotKey> hot_key_;
  std::unique_ptr<GlobalShortcutsPortal> shortcut_;
  std::unique_ptr<WaylandClipboardSource> clipboard_;  // from the first copy on
  bool hidden_ = false;

  // The key shape's say over the keyboard: browse mode's shape in force gives it up.
  void ShapeTakesKeyboard(bool take);
  // After Activate in browse mode: the keyboard comes back to the windows beneath once no box
  // of the window waits for an answer.
  void ReturnKeyboardAfterBoxes();
  bool shape_in_force_ = false;
  QTimer box_watch_;
};
