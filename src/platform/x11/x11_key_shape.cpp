#include "platform/x11/x11_key_shape.h"

#include <xcb/shape.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_frame_inner.h"
#include "platform/x11/x11_support.h"
#include "platform/x11/x11_window_state.h"

namespace {

// More rectangles in one request and the server silently keeps an empty shape: it reads the
// count from the request's 16-bit length, which BIG-REQUESTS leaves at 0.
constexpr std::size_t kRectanglesPerRequest = 32000;

static_assert(sizeof(ShapeRect) == sizeof(xcb_rectangle_t));

const xcb_rectangle_t* AsX(const ShapeRect* r) { return reinterpret_cast<const xcb_rectangle_t*>(r); }

}  // namespace

// An unmapped window whose bounding shape gathers a region: changing it costs the server no
// clip pass and no repaint. Copied onto the window in one request, the region changes the
// window once.
xcb_window_t X11KeyShape::CreateScratch(std::vector<xcb_void_cookie_t>& cookies) const {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t scratch = xcb_generate_id(connection_);
  const std::uint32_t override_redirect = 1;
  cookies.push_back(xcb_create_window_checked(connection_, XCB_COPY_FROM_PARENT, scratch, screen->root, 0, 0, 1, 1, 0,
                                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                              XCB_CW_OVERRIDE_REDIRECT, &override_redirect));
  return scratch;
}

void X11KeyShape::Send(xcb_shape_kind_t kind, const Target& target, const std::vector<ShapeRect>& rects,
                       std::vector<xcb_void_cookie_t>& cookies) const {
  if (rects.size() <= kRectanglesPerRequest) {
    // The list is YX-banded: the server takes it as it is.
    cookies.push_back(xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED,
                                                   target.window, target.x, target.y,
                                                   static_cast<std::uint32_t>(rects.size()), AsX(rects.data())));
    return;
  }
  // The pieces are gathered pairwise, a tree of scratch windows: each union costs the server a pass
  // over its two parts only, which sums to far less than adding the pieces one by one to a
  // growing region (a pass over all that came before, each time).
  std::vector<xcb_window_t> level;
  for (std::size_t i = 0; i < rects.size(); i += kRectanglesPerRequest) {
    const std::size_t n = std::min(kRectanglesPerRequest, rects.size() - i);
    level.push_back(CreateScratch(cookies));
    // Each piece is a run of whole bands of a YX-banded list, so it is YX-banded itself.
    cookies.push_back(xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                                   XCB_CLIP_ORDERING_YX_BANDED, level.back(), 0, 0,
                                                   static_cast<std::uint32_t>(n), AsX(rects.data() + i)));
  }
  while (level.size() > 1) {
    std::vector<xcb_window_t> up;
    for (std::size_t i = 0; i < level.size(); i += 2) {
      if (i + 1 < level.size()) {
        cookies.push_back(xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING,
                                                    XCB_SHAPE_SK_BOUNDING, level[i], 0, 0, level[i + 1]));
        cookies.push_back(xcb_destroy_window_checked(connection_, level[i + 1]));
      }
      up.push_back(level[i]);
    }
    level = std::move(up);
  }
  cookies.push_back(xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_SET, kind, XCB_SHAPE_SK_BOUNDING,
                                              target.window, target.x, target.y, level[0]));
  cookies.push_back(xcb_destroy_window_checked(connection_, level[0]));
}

void X11KeyShape::SendArea(xcb_shape_kind_t kind, const Target& target, TRect area,
                           const std::vector<ShapeRect>& rects, std::vector<xcb_void_cookie_t>& cookies) const {
  const xcb_rectangle_t whole{static_cast<std::int16_t>(area.Left), static_cast<std::int16_t>(area.Top),
                              static_cast<std::uint16_t>(area.Right - area.Left),
                              static_cast<std::uint16_t>(area.Bottom - area.Top)};
  const xcb_window_t scratch = CreateScratch(cookies);
  // The scratch window takes the shape in our window's coordinates.
  cookies.push_back(xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, kind, scratch,
                                              static_cast<std::int16_t>(-target.x),
                                              static_cast<std::int16_t>(-target.y), target.window));
  cookies.push_back(xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING,
                                                 XCB_CLIP_ORDERING_YX_BANDED, scratch, 0, 0, 1, &whole));
  for (std::size_t i = 0; i < rects.size(); i += kRectanglesPerRequest) {
    const std::size_t n = std::min(kRectanglesPerRequest, rects.size() - i);
    cookies.push_back(xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING,
                                                   XCB_CLIP_ORDERING_YX_BANDED, scratch, 0, 0,
                                                   static_cast<std::uint32_t>(n), AsX(rects.data() + i)));
  }
  // (A frame's shapes also decide for everything inside it.)
  cookies.push_back(xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_SET, kind, XCB_SHAPE_SK_BOUNDING,
                                              target.window, target.x, target.y, scratch));
  cookies.push_back(xcb_destroy_window_checked(connection_, scratch));
}

// A reparenting window manager copies the window's bounding shape onto its frame whenever it
// changes, in one request on a mapped window. Shaping the frame instead (the window inside stays
// unshaped) gives the same see-through and click-through, and the manager has nothing to copy.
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

void X11KeyShape::SendUncomposited(const Target& target, const std::vector<ShapeRect>& exact,
                                   const KeyPixelSource& src, TPixel key, const TRect* area,
                                   std::vector<xcb_void_cookie_t>& cookies) {
  const bool coarse = exact.size() > kBoundingBudget;
  // The input shape first: clicks follow the ink before the picture does.
  if (coarse && coarse_ && area) {
    SendArea(XCB_SHAPE_SK_INPUT, target, *area, NonKeyRectangles(src, key, *area), cookies);
  } else if (coarse) {
    Send(XCB_SHAPE_SK_INPUT, target, exact, cookies);
  }
  // Never through an empty or smaller shape: the ink stays shown while the shape changes.
  std::vector<ShapeRect> bounding = coarse ? CoverWithin(exact, kBoundingBudget) : exact;
  if (!bounding_known_ || bounding != bounding_) {
    Send(XCB_SHAPE_SK_BOUNDING, target, bounding, cookies);
    bounding_ = std::move(bounding);
    bounding_known_ = true;
  }
  // Within the budget the bounding shape passes the clicks itself.
  if (!coarse && coarse_)
    cookies.push_back(
        xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, target.window, 0, 0, XCB_NONE));
  coarse_ = coarse;
}

void X11KeyShape::SetAll(const KeyPixelSource& src, TPixel key) {
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  // Seen through, the window must cast no shadow over what lies beneath.
  if (composited_) X11AskForNoShadow(connection_, window_);
  const std::vector<ShapeRect> rects = sent_.RecordAll(src, key);
  const Target target = ShapedWindow();
  if (target.window != window_) PrepareFrame(target.window);
  std::vector<xcb_void_cookie_t> cookies;
  if (composited_) {
    Send(XCB_SHAPE_SK_INPUT, target, rects, cookies);
  } else {
    bounding_known_ = false;
    SendUncomposited(target, rects, src, key, nullptr, cookies);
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
  const Target target = ShapedWindow();
  std::vector<xcb_void_cookie_t> cookies;
  if (composited_) {
    SendArea(XCB_SHAPE_SK_INPUT, target, area, NonKeyRectangles(src, key, area), cookies);
  } else {
    // Whether the budget holds, and the cover, depend on the whole shape: the one last sent with
    // the area as it is now.
    SendUncomposited(target, sent_.Rectangles(), src, key, &area, cookies);
  }
  X11DiscardErrors(connection_, cookies);
}

void X11KeyShape::Clear() {
  sent_.Forget();
  bounding_known_ = false;
  if (!window_ || !X11HasShapeExtension(connection_)) return;
  const Target target = ShapedWindow();
  std::vector<xcb_void_cookie_t> cookies{xcb_shape_mask_checked(
      connection_, XCB_SHAPE_SO_SET, composited_ ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING, target.window, 0, 0,
      XCB_NONE)};
  if (coarse_ && !composited_)
    cookies.push_back(
        xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, target.window, 0, 0, XCB_NONE));
  coarse_ = false;
  X11DiscardErrors(connection_, cookies);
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
