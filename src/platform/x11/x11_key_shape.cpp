#include "platform/x11/x11_key_shape.h"

#include <xcb/shape.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_frame_inner.h"
#include "platform/x11/x11_support.h"
#include "platform/x11/x11_window_state.h"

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

// An unmapped window whose bounding shape gathers a region: changing it costs the server no
// clip pass and no repaint. Copied onto the window in one request, the region changes the
// window once, and the windows beneath repaint only where the shape really shrank.
xcb_window_t X11KeyShape::CreateScratch(std::vector<xcb_void_cookie_t>& cookies) const {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t scratch = xcb_generate_id(connection_);
  const std::uint32_t override_redirect = 1;
  cookies.push_back(xcb_create_window_checked(connection_, XCB_COPY_FROM_PARENT, scratch, screen->root, 0, 0, 1, 1, 0,
                                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                              XCB_CW_OVERRIDE_REDIRECT, &override_redirect));
  return scratch;
}

// A reparenting window manager copies the window's bounding shape onto its frame whenever it
// changes, in one request on a mapped window, which for a region of many boxes keeps the server
// busy for seconds (or hangs it). Shaping the frame instead (the window inside stays unshaped)
// gives the same see-through and click-through, and the manager has no bounding shape to copy.
// The manager's own windows beneath ours inside the frame are set aside first (see
// x11_frame_inner.h).
X11KeyShape::Target X11KeyShape::ShapedWindow() const {
  Target target{window_};
  if (composited_) return target;  // the input shape: the manager's copy costs no repaint
  const xcb_window_t frame = X11FrameOf(connection_, window_);
  if (!frame) return target;
  X11Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window_, frame, 0, 0), nullptr));
  if (!at) return target;
  return {frame, at->dst_x, at->dst_y};
}

void X11KeyShape::CopyFromScratch(xcb_window_t scratch, const Target& target,
                                  std::vector<xcb_void_cookie_t>& cookies) const {
  // (A frame's bounding shape also passes the clicks for everything inside it.)
  cookies.push_back(xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_SET, Kind(), XCB_SHAPE_SK_BOUNDING,
                                              target.window, target.x, target.y, scratch));
  cookies.push_back(xcb_destroy_window_checked(connection_, scratch));
}

void X11KeyShape::SetAll(const KeyPixelSource& src, TPixel key) {
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  // Seen through, the window must cast no shadow over what lies beneath.
  if (composited_) X11AskForNoShadow(connection_, window_);
  const std::vector<ShapeRect> rects = sent_.RecordAll(src, key);
  const Target target = ShapedWindow();
  if (target.window != window_) PrepareFrame(target.window);
  // Emptying first: the windows beneath are uncovered with a simple clip, so their repaint is
  // cheap (through a clip of many boxes it would cost the server seconds); the new shape then
  // only covers them again, which repaints nothing beneath.
  std::vector<xcb_void_cookie_t> cookies{xcb_shape_rectangles_checked(
      connection_, XCB_SHAPE_SO_SET, Kind(), XCB_CLIP_ORDERING_UNSORTED, target.window, 0, 0, 0, nullptr)};
  if (!rects.empty() && rects.size() <= kRectanglesPerRequest) {
    // One request sets it all: the window changes once, without a scratch window to build.
    cookies.push_back(xcb_shape_rectangles_checked(
        connection_, XCB_SHAPE_SO_SET, Kind(), XCB_CLIP_ORDERING_YX_BANDED, target.window, target.x, target.y,
        static_cast<std::uint32_t>(rects.size()), reinterpret_cast<const xcb_rectangle_t*>(rects.data())));
  } else if (!rects.empty()) {
    const xcb_window_t scratch = CreateScratch(cookies);
    cookies.push_back(xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                                   XCB_CLIP_ORDERING_UNSORTED, scratch, 0, 0, 0, nullptr));
    UnionInChunks(connection_, XCB_SHAPE_SK_BOUNDING, scratch, rects, cookies);
    CopyFromScratch(scratch, target, cookies);
  }
  X11DiscardErrors(connection_, cookies);
}

void X11KeyShape::Update(const KeyPixelSource& src, TPixel key, TRect area) {
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  area.Left = std::max(area.Left, 0);
  area.Top = std::max(area.Top, 0);
  area.Right = std::min({area.Right, src.Width(), 32767});
  area.Bottom = std::min({area.Bottom, src.Height(), 32767});
  if (area.IsEmpty() || !sent_.RecordChanges(src, key, area)) return;
  const xcb_rectangle_t whole{static_cast<std::int16_t>(area.Left), static_cast<std::int16_t>(area.Top),
                              static_cast<std::uint16_t>(area.Right - area.Left),
                              static_cast<std::uint16_t>(area.Bottom - area.Top)};
  const Target target = ShapedWindow();
  std::vector<xcb_void_cookie_t> cookies;
  const xcb_window_t scratch = CreateScratch(cookies);
  // The scratch window takes the shape in our window's coordinates.
  cookies.push_back(xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, Kind(), scratch,
                                              static_cast<std::int16_t>(-target.x),
                                              static_cast<std::int16_t>(-target.y), target.window));
  cookies.push_back(xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING,
                                                 XCB_CLIP_ORDERING_YX_BANDED, scratch, 0, 0, 1, &whole));
  UnionInChunks(connection_, XCB_SHAPE_SK_BOUNDING, scratch, NonKeyRectangles(src, key, area), cookies);
  CopyFromScratch(scratch, target, cookies);
  X11DiscardErrors(connection_, cookies);
}

void X11KeyShape::Clear() {
  sent_.Forget();
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  const Target target = ShapedWindow();
  X11DiscardErrors(connection_,
                   {xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, Kind(), target.window, 0, 0, XCB_NONE)});
}

// Before the frame takes the shape: the manager's windows beneath ours are set aside, and a
// bounding shape our window got while it had no frame is removed (the manager would copy it over
// the frame's; removing it makes the manager reset the frame's shape once, which the owner of
// this object hears of through the frame's shape events and answers with SetAll).
void X11KeyShape::PrepareFrame(xcb_window_t frame) {
  X11SetAsideFrameInner(connection_, window_, frame);
  std::vector<xcb_void_cookie_t> cookies{xcb_shape_select_input_checked(connection_, frame, 1)};
  X11Reply<xcb_shape_query_extents_reply_t> own(
      xcb_shape_query_extents_reply(connection_, xcb_shape_query_extents(connection_, window_), nullptr));
  if (own && own->bounding_shaped)
    cookies.push_back(xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0,
                                             XCB_NONE));
  X11DiscardErrors(connection_, cookies);
}
