#include "platform/qt/x11_key_shape.h"

#include <xcb/shape.h>

#include <algorithm>
#include <vector>

#include "platform/qt/x11_support.h"

namespace {

// More rectangles in one request and the server silently keeps an empty shape.
constexpr std::size_t kRectanglesPerRequest = 32000;

static_assert(sizeof(ShapeRect) == sizeof(xcb_rectangle_t));

void UnionInChunks(xcb_connection_t* c, xcb_shape_kind_t kind, xcb_window_t w, const std::vector<ShapeRect>& rects,
                   std::vector<xcb_void_cookie_t>& cookies) {
  for (std::size_t i = 0; i < rects.size(); i += kRectanglesPerRequest) {
    const std::size_t n = std::min(kRectanglesPerRequest, rects.size() - i);
    // Each chunk is a run of whole bands of a YX-banded list, so it is YX-banded itself.
    cookies.push_back(xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_UNION, kind, XCB_CLIP_ORDERING_YX_BANDED, w, 0,
                                                   0, static_cast<std::uint32_t>(n),
                                                   reinterpret_cast<const xcb_rectangle_t*>(rects.data() + i)));
  }
}

}  // namespace

void X11KeyShape::SetAll(const KeyPixelSource& src, TPixel key) {
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  const xcb_shape_kind_t kind = composited_ ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
  const std::vector<ShapeRect> rects = NonKeyRectangles(src, key);
  // Emptying first lets the server grow the region by cheap unions instead of replacing a large
  // visible region in one go (which repaints everything beneath through a clip of every box).
  std::vector<xcb_void_cookie_t> cookies{xcb_shape_rectangles_checked(
      connection_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0, 0, nullptr)};
  UnionInChunks(connection_, kind, window_, rects, cookies);
  X11DiscardErrors(connection_, cookies);
}

void X11KeyShape::Update(const KeyPixelSource& src, TPixel key, TRect area) {
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  area.Left = std::max(area.Left, 0);
  area.Top = std::max(area.Top, 0);
  area.Right = std::min({area.Right, src.Width(), 32767});
  area.Bottom = std::min({area.Bottom, src.Height(), 32767});
  if (area.IsEmpty()) return;
  const xcb_shape_kind_t kind = composited_ ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
  const xcb_rectangle_t whole{static_cast<std::int16_t>(area.Left), static_cast<std::int16_t>(area.Top),
                              static_cast<std::uint16_t>(area.Right - area.Left),
                              static_cast<std::uint16_t>(area.Bottom - area.Top)};
  std::vector<xcb_void_cookie_t> cookies{xcb_shape_rectangles_checked(
      connection_, XCB_SHAPE_SO_SUBTRACT, kind, XCB_CLIP_ORDERING_YX_BANDED, window_, 0, 0, 1, &whole)};
  UnionInChunks(connection_, kind, window_, NonKeyRectangles(src, key, area), cookies);
  X11DiscardErrors(connection_, cookies);
}

void X11KeyShape::Clear() {
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  const xcb_shape_kind_t kind = composited_ ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
  X11DiscardErrors(connection_, {xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, kind, window_, 0, 0, XCB_NONE)});
}
