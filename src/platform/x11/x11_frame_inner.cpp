/*
 * Climbs from a window towards its frame, one parent at a time, and unmaps the viewable lower
 * siblings whose outer box fits inside that of the window on the path. Both boxes are in the
 * shared parent's coordinates, so they compare directly. If a query about the path itself fails,
 * the climb ends, but unmaps already sent stand.
 */
#include "platform/x11/x11_frame_inner.h"

#include <vector>

#include "platform/x11/x11_support.h"

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(const Box& b) const { return b.left >= left && b.top >= top && b.right <= right && b.bottom <= bottom; }
};

// The window's outer rectangle in its parent, border included; false when it is gone.
bool OuterBox(xcb_connection_t* c, xcb_window_t w, Box& box) {
  X11Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  if (!g) return false;
  // Width and height exclude the border, which lies on both sides: x 10, width 100 and border 2
  // span 10 to 114.
  const int border = 2 * g->border_width;
  box = {g->x, g->y, g->x + g->width + border, g->y + g->height + border};
  return true;
}

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  X11Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

void X11SetAsideFrameInner(xcb_connection_t* c, xcb_window_t window, xcb_window_t frame) {
  if (!c || !window || !frame) return;
  std::vector<xcb_void_cookie_t> cookies;
  // From our window up to the frame: at each level, the siblings stacked beneath it.
  xcb_window_t w = window;
  for (int depth = 0; depth < 16 && w != frame; ++depth) {
    X11Reply<xcb_query_tree_reply_t> own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    // A parent that is the root means the frame was not on the path; going on would unmap other
    // programs' top-level windows.
    if (!own || own->parent == own->root) break;
    X11Reply<xcb_query_tree_reply_t> level(
        xcb_query_tree_reply(c, xcb_query_tree(c, own->parent), nullptr));
    Box ours;
    if (!level || !OuterBox(c, w, ours)) break;
    const xcb_window_t* children = xcb_query_tree_children(level.get());  // bottom to top
    for (int i = 0; i < xcb_query_tree_children_length(level.get()) && children[i] != w; ++i) {
      Box theirs;
      if (!Viewable(c, children[i]) || !OuterBox(c, children[i], theirs) ||
          !ours.Contains(theirs))
        continue;
      // Checked, so that an error for a window destroyed meanwhile stays out of the event queue.
      cookies.push_back(xcb_unmap_window_checked(c, children[i]));
    }
    w = own->parent;
  }
  X11DiscardErrors(c, cookies);
}
