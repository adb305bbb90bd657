#pragma once
// What the toolkit layer needs of the window system it runs on beyond what Qt gives. Each
// window system implements it in its own folder below src/platform; the program chooses one
// at start-up. Where it runs on none of them (the offscreen platform of the tests), Qt's own
// means stand in (qt_only_window_system.h).
#include <QImage>
#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>

#include "platform/desktop.h"  // TKey
#include "platform/qt/key_shape.h"
#include "raster/bitmap.h"

class QWidget;

class WindowSystem {
 public:
  // What the window system tells the toolkit layer, each set by the part that answers it. They
  // are called from inside Qt's reading of events: an answer that may open a dialog or run a
  // loop of its own queues itself.
  struct Reports {
    std::function<void()> hotKeyPressed;      // the grabbed hot key, pressed anywhere
    std::function<void()> restacked;          // a window was mapped or reparented, or ours restacked
    std::function<void()> parentChanged;      // our window went into a frame or back: its shape went
    std::function<void()> frameShapeRemoved;  // a window manager removed its frame's shape
    std::function<void()> compositorChanged;  // a compositing manager came or went
  };
  Reports reports;

  virtual ~WindowSystem() = default;

  // The main window, once its native window exists (winId); until DetachWindow.
  virtual void AttachWindow(QWidget& window) = 0;
  virtual void DetachWindow() = 0;

  // A compositing manager runs now: a window with alpha shows it.
  virtual bool CompositorRunning() = 0;
  // The attached window's key shape (composited: for a window whose alpha shows); nullptr
  // where the system has no shapes.
  virtual std::unique_ptr<KeyShape> MakeKeyShape(bool composited) = 0;
  // Hidden: left out of a picture of the screen, with or without a compositor. Showing again
  // removes any shape: a key shape in force must be set again afterwards.
  virtual void SetHidden(bool hidden) = 0;
  // Gives the attached window the keyboard focus, as far as the system allows; a refusal is silent.
  virtual void Activate() = 0;

  // The hot key Shift+Tab, grabbed for the whole screen; a failure is silent.
  virtual void GrabHotKey() = 0;
  virtual void ReleaseHotKey() = 0;
  // Either key of the kind is down at this moment; false when it cannot be asked.
  virtual bool KeyDown(TKey key) = 0;

  // The whole screen's size in device pixels now (it follows screen changes); empty when unknown.
  virtual QSize ScreenSize() = 0;
  // The buffer scale at which the window system shows the window's surface, over Qt's own
  // ratio: above 1 where a HiDPI output draws each image of Qt's (a cursor's) that many times
  // its size unless it is marked as made at that scale.
  virtual int SurfaceScale() { return 1; }
  // The pixels of the primary screen, whose top-left corner lies at origin on the whole screen,
  // into dest (its size is the size read). wait: first until the windows beneath ours have
  // repainted. Throws std::runtime_error when the screen cannot be read.
  virtual void Capture(TBitmap& dest, QPoint origin, bool wait) = 0;

  // Puts the picture on the clipboard where the window system has a way of its own; false when
  // it has none or that failed, and Qt's clipboard does it.
  virtual bool SetClipboardImage(const QImage& picture) { return false; }
  // After the event loop has ended: the copied picture stays on the clipboard after the program.
  virtual void KeepClipboardAfterExit() = 0;
};
