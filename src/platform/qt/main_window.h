#pragma once
// The one main window: borderless, on top, over the primary screen; the picture, the loupe
// above it and the toolbar above both; the window's transparency states.
#include <QCursor>
#include <QWidget>
#include <memory>

#include "core/form.h"
#include "platform/qt/picture_paint.h"

class PictureWidget;
class LoupeWidget;
class ToolbarWidget;
class BrowseShape;
class WindowPixels;
class X11StayOnTop;
class X11SeeThroughWatch;
class NativeEventFilter;
class KeyClearEffect;
class PageWarmup;
class PrimaryScreenWatch;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // filter: where the window hooks in what it must see of the X events.
  MainWindow(TForm1& form, NativeEventFilter& filter);
  ~MainWindow() override;

  void applyTransparency(const TWindowTransparency& state);
  void showCursor(const QCursor& cursor);
  // Closes the window for good and ends the event loop.
  void closeForGood();
  // Answers the session's log-off question through the form's closing question; false: refuse.
  bool allowSessionEnd();

  bool composited() const { return composited_; }
  bool hidden() const { return hidden_; }
  PictureWidget* picture() const { return picture_; }
  LoupeWidget* loupe() const { return loupe_; }
  ToolbarWidget* toolbar() const { return toolbar_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The picture, the loupe above it and the toolbar above both.
  void createChildren();
  // The window's pixels and the see-through shape made from them (x11: with the X11 shape
  // of native window id).
  void createShape(bool x11, WId id);
  // Hooks the window into the X events it must see: staying on top, the see-through's watch.
  void watchX11(NativeEventFilter& filter, WId id);
  void syncFromForm();
  void watchToolbar(QWidget* widget);
  // A compositing manager came or went: the see-through follows.
  void compositorChanged();
  // Before the window first shows at the size it shows at: has the backing store made now
  // and its fresh pages touched while start-up goes on.
  void warmBackingStore();

  TForm1& form_;
  bool argb_ = false;        // the window has alpha: a compositing manager ran at its creation
  bool composited_ = false;  // ...and one runs now: key pixels are painted clear, not shaped away
  PaintKey paint_key_;
  bool hidden_ = false;
  bool keyed_ = false;
  bool closing_for_good_ = false;
  bool grabbing_toolbar_ = false;
  PictureWidget* picture_ = nullptr;
  LoupeWidget* loupe_ = nullptr;
  ToolbarWidget* toolbar_ = nullptr;
  KeyClearEffect* toolbar_effect_ = nullptr;  // only with a compositing manager
  std::unique_ptr<WindowPixels> pixels_;
  std::unique_ptr<BrowseShape> shape_;
  std::unique_ptr<X11StayOnTop> stay_on_top_;
  std::unique_ptr<X11SeeThroughWatch> see_through_watch_;
  bool shown_ = false;
  std::unique_ptr<PageWarmup> page_warmup_;  // done before anything paints
  std::unique_ptr<PrimaryScreenWatch> screen_watch_;
};
