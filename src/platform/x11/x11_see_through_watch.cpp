/*
 * Turns raw X events into the reasons a window's see-through must be made again. The constructor
 * works out the event codes and the selection atom to look for; Classify then compares each event
 * with those stored values and asks the server nothing. A code left at 0 switches its branch off,
 * so a missing extension costs one kind of change while reparenting is still noticed.
 */
#include "platform/x11/x11_see_through_watch.h"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include "platform/x11/x11_support.h"
#include "platform/x11/x11_window_state.h"

X11SeeThroughWatch::X11SeeThroughWatch(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
    : window_(window) {
  if (!c || xcb_connection_has_error(c) || !root) return;
  // (The key shape asks for the shape events of the frame it shapes.)
  if (X11HasShapeExtension(c))
    shape_notify_ = static_cast<std::uint8_t>(xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY);
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!xfixes || !xfixes->present) return;
  // Selection events need the client to have told the extension its version first.
  X11Reply<xcb_xfixes_query_version_reply_t> version(
      xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
  compositor_selection_ = X11CompositorSelection(c, root);
  if (!version || compositor_selection_ == XCB_ATOM_NONE) return;
  // Set only once the version reply and the atom are both there, so a nonzero code means
  // compositor_selection_ is valid too.
  selection_notify_ = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
  X11DiscardErrors(c, {xcb_xfixes_select_selection_input_checked(
                          c, root, compositor_selection_,
                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE)});
}

X11SeeThroughWatch::Change X11SeeThroughWatch::Classify(const xcb_generic_event_t* e) const {
  if (!e) return Change::kNone;
  // The top bit marks an event sent by another client with SendEvent; without the mask such an
  // event would match no code.
  const std::uint8_t type = e->response_type & 0x7f;
  if (type == XCB_REPARENT_NOTIFY) {
    const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
    return r->window == window_ ? Change::kParent : Change::kNone;
  }
  if (shape_notify_ && type == shape_notify_) {
    const auto* n = reinterpret_cast<const xcb_shape_notify_event_t*>(e);
    // An unset shaped flag means the window is back to its plain rectangle; a new shape being set
    // does not count.
    return n->shape_kind == XCB_SHAPE_SK_BOUNDING && !n->shaped && n->affected_window != window_
               ? Change::kShapeRemoved
               : Change::kNone;
  }
  if (selection_notify_ && type == selection_notify_) {
    const auto* s = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
    return s->selection == compositor_selection_ ? Change::kCompositor : Change::kNone;
  }
  return Change::kNone;
}
