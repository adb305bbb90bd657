#pragma once
// See-through and click-through wherever a window pixel is exactly the key colour.
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

#include "raster/color.h"
#include "raster/geometry.h"
#include "platform/colorkey_region.h"  // KeyPixelSource, KeyMaskMemory
#include "platform/qt/key_shape.h"
#include "platform/x11/x11_connection.h"

// Without a compositing manager the bounding shape holds at most kBoundingBudget rectangles: the
// server recomputes the clips of every window beneath ours through all of them at every change of
// any window on the screen, in time that grows with the square of their number (a screen of
// half-tone ink, a million dots, stalled it for seconds at each). Beyond the budget the bounding
// shape is a coarser cover of the ink (key pixels near the ink then show the key colour), and the
// exact region goes into the input shape, which costs the server no such pass: clicks still pass
// exactly at the key pixels.
class X11KeyShape : public KeyShape {
 public:
  static constexpr std::size_t kBoundingBudget = 10000;

  // composited: an ARGB window whose key pixels the caller paints with alpha 0, so only the INPUT shape is
  // set; otherwise the BOUNDING shape (which also passes clicks), and the input shape beyond the budget.
  X11KeyShape(xcb_window_t window, bool composited) : X11KeyShape(X11Connection(), window, composited) {}
  X11KeyShape(xcb_connection_t* connection, xcb_window_t window, bool composited)
      : connection_(connection), window_(window), composited_(composited) {}
  X11KeyShape(const X11KeyShape&) = delete;
  X11KeyShape& operator=(const X11KeyShape&) = delete;

  void SetAll(const KeyPixelSource& src, TPixel key) override;
  // Nothing is sent when the area's see-through pixels are the same as before.
  void Update(const KeyPixelSource& src, TPixel key, TRect area) override;
  void Clear() override;
  // The bounding shape is a cover coarser than the ink (the input shape then carries the ink).
  bool Coarse() const { return coarse_; }

 private:
  // The window that carries the shapes, and where our window lies in it: the window itself, or
  // without a compositor the frame a reparenting window manager put it in.
  struct Target {
    xcb_window_t window = 0;
    std::int16_t x = 0, y = 0;
  };
  Target ShapedWindow() const;
  void PrepareFrame(xcb_window_t frame);
  // The whole shape of that kind, in one request when it fits in one.
  void Send(xcb_shape_kind_t kind, const Target& target, const std::vector<ShapeRect>& rects,
            std::vector<xcb_void_cookie_t>& cookies) const;
  // Only the area's part of the shape of that kind.
  void SendArea(xcb_shape_kind_t kind, const Target& target, TRect area, const std::vector<ShapeRect>& rects,
                std::vector<xcb_void_cookie_t>& cookies) const;
  // Without a compositor: the bounding shape for the ink `exact`, and the input shape beside it;
  // area: the part that changed since the last (nullptr: all of it).
  void SendUncomposited(const Target& target, const std::vector<ShapeRect>& exact, const KeyPixelSource& src,
                        TPixel key, const TRect* area, std::vector<xcb_void_cookie_t>& cookies);
  xcb_window_t CreateScratch(std::vector<xcb_void_cookie_t>& cookies) const;

  xcb_connection_t* connection_;
  xcb_window_t window_;
  const bool composited_;
  KeyMaskMemory sent_;                // the see-through pixels of the shape last sent
  std::vector<ShapeRect> bounding_;   // the bounding shape last sent, without a compositor
  bool bounding_known_ = false;
  bool coarse_ = false;
};
