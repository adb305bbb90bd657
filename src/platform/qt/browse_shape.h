#pragma once
// Keeps the window's see-through shape in step with what the window shows while the colour
// key is in force: the whole shape once when the key comes on, afterwards only the parts
// that changed, gathered until the next flush (at the latest just before the window paints).
#include <QObject>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <memory>

#include "raster/color.h"
#include "platform/qt/window_pixels.h"
#include "platform/qt/key_shape.h"

class BrowseShape : public QObject {
  Q_OBJECT

 public:
  // shape: nullptr where the window system has no shapes (the key then does nothing).
  BrowseShape(std::unique_ptr<KeyShape> shape, bool composited, WindowPixels& pixels);
  ~BrowseShape() override;

  void setKeyed(bool keyed, TPixel key);
  // While hidden the window has no shape of ours; showing again sets it afresh.
  void setHidden(bool hidden);
  // These window pixels (device pixels) may look different now.
  void invalidate(const QRect& area);
  // The toolbar may look different or lie elsewhere now.
  void toolbarChanged();
  // The window system changed beneath the shape (another parent, a frame's shape reset): the
  // whole shape is set again.
  void setAgain();
  // A window manager removed its frame's bounding shape, as it does after each change of our
  // window's shapes.
  void frameShapeRemoved();
  // A compositing manager came or went; from now on the shape is of the matching kind.
  void setComposited(bool composited);
  // Brings the shape up to date now.
  void flush();

  bool active() const { return keyed_ && !hidden_; }

  // Grabs the toolbar's current look; set by the window.
  std::function<void(QImage& image, QRect& at)> grabToolbar;

 private:
  void schedule();

  std::unique_ptr<KeyShape> shape_;
  bool composited_;
  WindowPixels& pixels_;
  bool keyed_ = false;
  bool hidden_ = false;
  TPixel key_ = 0;
  bool whole_ = false;           // the whole shape must be set
  bool toolbar_dirty_ = false;   // the toolbar's look must be taken again
  QRegion dirty_;
  QTimer timer_;
};
