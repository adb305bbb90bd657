#pragma once
// The one main window: borderless, on top, over the primary screen; the picture, the loupe
// above it and the toolbar above both; the window's transparency states.
#include <QCursor>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/form.h"
#include "platform/qt/window_pixels.h"

class PictureWidget;
class LoupeWidget;
class ToolbarWidget;
class SeeThrough;
class QChildEvent;
class WindowSystem;
class KeyClearEffect;
class PageWarmup;
class PrimaryScreenWatch;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // system: the window system it shows on, for as long as the window lives.
  MainWindow(TForm1& form, WindowSystem& system);
  ~MainWindow() override;

  void applyTransparency(const TWindowTransparency& state);
  void showCursor(const QCursor& cursor);
  // Closes the window for good and ends the event loop.
  void closeForGood();
  // Answers the session's log-off question through the form's closing question; false: refuse.
  bool allowSessionEnd();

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
  QCursor atScreenPixels(const QCursor& cursor) const;
  // The picture, the loupe above it and the toolbar above both.
  void createChildren();
  // The see-through's shape follows the picture, the loupe and the pieces over them.
  void followChanges();
  // Answers what the window system reports of the window's see-through.
  void watchWindowSystem();
  void syncFromForm();
  // A child over the picture and the loupe: the toolbar, anything floating over the window.
  bool isPiece(const QWidget* child) const;
  void watchPiece(QWidget* widget);
  void childChanged(const QChildEvent& event);
  std::vector<WindowPixels::Piece> grabPieces();
  // A compositing manager came or went: the see-through follows.
  void compositorChanged();
  // Before the window first shows at the size it shows at: has the backing store made now
  // and its fresh pages touched while start-up goes on.
  void warmBackingStore();

  TForm1& form_;
  WindowSystem& system_;
  bool argb_ = false;  // the window has alpha: a compositing manager ran at its creation
  bool closing_for_good_ = false;
  bool grabbing_pieces_ = false;
  PictureWidget* picture_ = nullptr;
  LoupeWidget* loupe_ = nullptr;
  ToolbarWidget* toolbar_ = nullptr;
  KeyClearEffect* toolbar_effect_ = nullptr;  // only with a compositing manager
  std::unique_ptr<WindowPixels> pixels_;
  std::unique_ptr<SeeThrough> see_through_;  // made before the children, which paint with its key
  bool shown_ = false;
  std::unique_ptr<PageWarmup> page_warmup_;  // done before anything paints
  std::unique_ptr<PrimaryScreenWatch> screen_watch_;
};
