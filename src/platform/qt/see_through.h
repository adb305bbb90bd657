#pragma once
// The window's see-through, and the one owner of its state: whether a compositing manager
// shows the window's alpha (key pixels are then painted clear), whether the window is hidden
// for a snapshot, and whether the colour key is in force. Each change of state looks at the
// state first, so asking for the state in force does nothing; everyone else asks this object.
// While the key is in force and the window shows, the shape follows what the window shows: the
// whole shape once when the key comes on, afterwards only the parts that changed, gathered until
// the next flush (at the latest just before the window paints).
#include <QObject>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <memory>

#include "raster/color.h"
#include "platform/qt/key_shape.h"
#include "platform/qt/picture_paint.h"
#include "platform/qt/window_pixels.h"

class WindowSystem;

class SeeThrough : public QObject {
  Q_OBJECT

 public:
  // composited: the window has alpha and a compositing manager runs.
  SeeThrough(WindowSystem& system, bool composited, WindowPixels& pixels);
  ~SeeThrough() override;

  // Once the window system has the window: the shape from then on (none where the system has
  // no shapes: the key then only paints).
  void attach();

  // While hidden the window is left out of a snapshot and has no shape of ours; showing again
  // sets the shape afresh.
  void setHidden(bool hidden);
  void setKeyed(bool keyed, TPixel key);
  // A compositing manager came or went; from now on the shape is of the matching kind. True
  // when that changed the state (the window then repaints).
  bool setComposited(bool composited);

  bool composited() const { return composited_; }
  bool hidden() const { return hidden_; }
  bool keyed() const { return keyed_; }
  TPixel key() const { return paint_key_.key; }
  // How the key colour is painted now; the painting widgets keep a reference.
  const PaintKey& paintKey() const { return paint_key_; }

  // These window pixels (device pixels) may look different now.
  void invalidate(const QRect& area);
  // A piece over the picture (the toolbar, something floating over the window) may look
  // different, lie elsewhere, have come or gone now.
  void piecesChanged();
  // The window system changed beneath the shape (another parent, a frame's shape reset): the
  // whole shape is set again.
  void setAgain();
  // A window manager removed its frame's bounding shape, as it does after each change of our
  // window's shapes.
  void frameShapeRemoved();
  // Brings the shape up to date now.
  void flush();

  // The shape is in force: keyed and showing.
  bool active() const { return keyed_ && !hidden_; }

  // Takes the current look of every piece over the picture, bottom to top; set by the window.
  std::function<std::vector<WindowPixels::Piece>()> grabPieces;

 private:
  void schedule();

  WindowSystem& system_;
  std::unique_ptr<KeyShape> shape_;  // null before attach, and where the system has no shapes
  WindowPixels& pixels_;
  bool composited_;
  bool hidden_ = false;
  bool keyed_ = false;
  PaintKey paint_key_;  // the key, and whether it is painted clear: composited and keyed
  bool whole_ = false;           // the whole shape must be set
  bool pieces_dirty_ = false;    // the pieces' looks must be taken again
  QRegion dirty_;
  QTimer timer_;
};
