#pragma once
// See-through and click-through wherever a window pixel is exactly the key colour.
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

#include "raster/color.h"
#include "raster/geometry.h"
#include "platform/colorkey_region.h"  // KeyPixelSource, KeyMaskMemory
#include "platform/x11/x11_connection.h"

class X11KeyShape {
 public:
  // composited: an ARGB window whose key pixels the caller paints with alpha 0, so only the INPUT shape is
  // set; otherwise the BOUNDING shape (which also passes clicks).
  X11KeyShape(xcb_window_t window, bool composited) : X11KeyShape(X11Connection(), window, composited) {}
  X11KeyShape(xcb_connection_t* connection, xcb_window_t window, bool composited)
      : connection_(connection), window_(window), composited_(composited) {}
  X11KeyShape(const X11KeyShape&) = delete;
  X11KeyShape& operator=(const X11KeyShape&) = delete;

  void SetAll(const KeyPixelSource& src, TPixel key);              // whole window
  // Only area changed; nothing is sent when its see-through pixels are the same as before.
  void Update(const KeyPixelSource& src, TPixel key, TRect area);
  void Clear();  // no shape at all: the whole window opaque and clickable
  // A compositing manager came or went: the shape set from now on is of the other kind.
  void SetComposited(bool composited) { composited_ = composited; }

 private:
  // composited: the input shape only; otherwise the bounding shape.
  xcb_shape_kind_t Kind() const { return composited_ ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING; }
  // The window that carries the shape, and where our window lies in it: the window itself, or
  // for a bounding shape the frame a reparenting window manager put it in.
  struct Target {
    xcb_window_t window = 0;
    std::int16_t x = 0, y = 0;
  };
  Target ShapedWindow() const;
  void PrepareFrame(xcb_window_t frame);
  xcb_window_t CreateScratch(std::vector<xcb_void_cookie_t>& cookies) const;
  void CopyFromScratch(xcb_window_t scratch, const Target& target, std::vector<xcb_void_cookie_t>& cookies) const;

  xcb_connection_t* connection_;
  xcb_window_t window_;
  bool composited_;
  KeyMaskMemory sent_;  // the see-through pixels of the shape last sent
};
