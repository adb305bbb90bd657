#include "platform/x11/x11_window_state.h"

#include <xcb/shape.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/x11_support.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name, bool only_if_exists) {
  X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, only_if_exists, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

int ScreenNumberOf(xcb_connection_t* c, xcb_window_t root) {
  int n = 0;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++n)
    if (it.data->root == root) return n;
  return 0;
}

// The window's parent, or 0 when it cannot be asked (the window is gone).
xcb_window_t ParentOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t* root = nullptr) {
  X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!tree) return 0;
  if (root) *root = tree->root;
  return tree->parent;
}

// The selection (a manager's: WM_S0, _NET_WM_CM_S0) has an owner.
bool SelectionHasOwner(xcb_connection_t* c, const std::string& name) {
  const xcb_atom_t selection = Atom(c, name, false);
  if (selection == XCB_ATOM_NONE) return false;
  X11Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

// The window itself and, when a window manager reparented it, its frame.
std::vector<xcb_window_t> WindowAndFrame(xcb_connection_t* c, xcb_window_t window) {
  std::vector<xcb_window_t> result{window};
  if (const xcb_window_t frame = X11FrameOf(c, window)) result.push_back(frame);
  return result;
}

}  // namespace

xcb_window_t X11FrameOf(xcb_connection_t* c, xcb_window_t window) {
  xcb_window_t root = 0;
  xcb_window_t w = window;
  for (int depth = 0; depth < 16; ++depth) {
    const xcb_window_t parent = ParentOf(c, w, &root);
    if (parent == 0 || parent == root) break;
    w = parent;
  }
  return w == window ? 0 : w;
}

bool X11CompositorRunning() {
  xcb_connection_t* c = X11Connection();
  return c && X11CompositorRunning(c, ScreenNumberOf(c, X11RootWindow()));
}

xcb_atom_t X11CompositorSelection(xcb_connection_t* c, xcb_window_t root) {
  if (!c || xcb_connection_has_error(c)) return XCB_ATOM_NONE;
  return Atom(c, "_NET_WM_CM_S" + std::to_string(ScreenNumberOf(c, root)), false);
}

bool X11CompositorRunning(xcb_connection_t* c, int screen) {
  if (!c || xcb_connection_has_error(c)) return false;
  return SelectionHasOwner(c, "_NET_WM_CM_S" + std::to_string(screen));
}

void X11UserTime::Note(const xcb_generic_event_t* e) {
  if (!e) return;
  switch (e->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
      // The same layout for all five.
      last_ = reinterpret_cast<const xcb_key_press_event_t*>(e)->time;
      break;
    default:
      break;
  }
}

void X11Activate(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_timestamp_t time) {
  if (!c || !root || !window || xcb_connection_has_error(c)) return;
  // A window manager decides which window has the focus: it is asked, and may refuse.
  if (SelectionHasOwner(c, "WM_S" + std::to_string(ScreenNumberOf(c, root)))) {
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW", false);
    if (active == XCB_ATOM_NONE) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 1;  // the request comes from an application
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_WINDOW_NONE;  // none of ours is active
    X11DiscardErrors(c, {xcb_send_event_checked(
                            c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                            reinterpret_cast<const char*>(&message))});
    return;
  }
  // Without one the window takes it; a window not viewable (yet) cannot, and that is no error.
  X11DiscardErrors(c, {xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, time)});
}

void X11SetHidden(xcb_window_t window, bool hidden) { X11SetHidden(X11Connection(), window, hidden); }

void X11SetHidden(xcb_connection_t* c, xcb_window_t window, bool hidden) {
  if (!c || !window || xcb_connection_has_error(c)) return;
  const xcb_atom_t opacity = Atom(c, "_NET_WM_WINDOW_OPACITY", false);
  const bool shape = X11HasShapeExtension(c);
  std::vector<xcb_void_cookie_t> cookies;
  const std::vector<xcb_window_t> windows = WindowAndFrame(c, window);
  for (const xcb_window_t w : windows) {
    // The outermost window alone takes the shape: a shape change on a reparented window makes
    // the window manager copy it onto the frame, late, where it could undo a key shape set
    // on the frame meanwhile.
    const bool outermost = w == windows.back();
    if (hidden) {
      if (shape && outermost)
        cookies.push_back(xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                                       XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr));
      const std::uint32_t transparent = 0;
      if (opacity != XCB_ATOM_NONE)
        cookies.push_back(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, w, opacity, XCB_ATOM_CARDINAL, 32,
                                                      1, &transparent));
    } else {
      if (shape && outermost)
        cookies.push_back(xcb_shape_mask_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_NONE));
      if (opacity != XCB_ATOM_NONE) cookies.push_back(xcb_delete_property_checked(c, w, opacity));
    }
  }
  // Waiting for the answers also makes sure the server has applied the change before a capture.
  X11DiscardErrors(c, cookies);
}

X11StayOnTop::X11StayOnTop(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
    : connection_(c), root_(root), window_(window) {
  if (!c || !root || xcb_connection_has_error(c)) return;
  // Add to what this connection already selects on the root (Qt watches its properties).
  X11Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
  const std::uint32_t mask =
      (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  X11DiscardErrors(c, {xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)});
  parent_ = ParentOf(c, window);
}

bool X11StayOnTop::IsOurs(xcb_window_t w) const {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  return (w & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool X11StayOnTop::Reparented() const { return parent_ != 0 && parent_ != root_; }

bool X11StayOnTop::Above(xcb_window_t w) const {
  X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());  // bottom to top
  const int count = xcb_query_tree_children_length(tree.get());
  bool ours_seen = false;
  for (int i = 0; i < count; ++i) {
    if (children[i] == window_) ours_seen = true;
    if (children[i] == w) return ours_seen;
  }
  return false;
}

bool X11StayOnTop::OverrideRedirect(xcb_window_t w) const {
  X11Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, w), nullptr));
  return !a || a->override_redirect;  // gone: nothing to raise over
}

void X11StayOnTop::RaiseOver(xcb_window_t over) {
  if (over == yielded_to_) return;
  // Turns taken less than a second apart count as one contest.
  constexpr std::uint64_t kSpellMs = 1000;
  constexpr int kTurns = 5;
  const std::uint64_t now = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  if (over != rival_ || now - rival_since_ms_ > kSpellMs) {
    rival_ = over;
    rival_turns_ = 0;
  }
  rival_since_ms_ = now;
  if (++rival_turns_ > kTurns) {
    yielded_to_ = over;
    return;
  }
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  X11DiscardErrors(connection_, {xcb_configure_window_checked(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above)});
}

bool X11StayOnTop::Other(xcb_window_t event_window, xcb_window_t w) const {
  return event_window == root_ && w != window_ && !IsOurs(w);
}

void X11StayOnTop::OnMap(const xcb_map_notify_event_t& map) {
  if (!Other(map.event, map.window) || map.override_redirect) return;
  if (map.window == yielded_to_) yielded_to_ = 0;  // mapped anew: a newcomer again
  if (Reparented()) return;  // a window manager keeps the stacking
  RaiseOver(map.window);
}

// Every move and restacking of the root's children: only one that leaves another program's
// window above ours counts.
void X11StayOnTop::OnConfigure(const xcb_configure_notify_event_t& configure) {
  if (!Other(configure.event, configure.window) || configure.override_redirect) return;
  if (Reparented() || !Above(configure.window)) return;
  RaiseOver(configure.window);
}

void X11StayOnTop::OnCirculate(const xcb_circulate_notify_event_t& circulate) {
  if (!Other(circulate.event, circulate.window) || circulate.place != XCB_PLACE_ON_TOP) return;
  if (Reparented() || OverrideRedirect(circulate.window)) return;
  RaiseOver(circulate.window);
}

void X11StayOnTop::Handle(const xcb_generic_event_t* e) {
  if (!e || !connection_ || !window_) return;
  switch (e->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY: {
      // Into a window manager's frame, or back to the root when the manager goes.
      const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
      if (reparent->window == window_) parent_ = reparent->parent;
      return;
    }
    case XCB_MAP_NOTIFY:
      return OnMap(*reinterpret_cast<const xcb_map_notify_event_t*>(e));
    case XCB_CONFIGURE_NOTIFY:
      return OnConfigure(*reinterpret_cast<const xcb_configure_notify_event_t*>(e));
    case XCB_CIRCULATE_NOTIFY:
      return OnCirculate(*reinterpret_cast<const xcb_circulate_notify_event_t*>(e));
    default:
      return;
  }
}

void X11AskForNoShadow(xcb_connection_t* c, xcb_window_t window) {
  if (!c || !window || xcb_connection_has_error(c)) return;
  const xcb_atom_t no_shadow = Atom(c, "_COMPTON_SHADOW", false);
  const xcb_atom_t opacity = Atom(c, "_NET_WM_WINDOW_OPACITY", false);
  const std::uint32_t none = 0, opaque = 0xffffffffu;
  std::vector<xcb_void_cookie_t> cookies;
  for (const xcb_window_t w : WindowAndFrame(c, window)) {
    // compton and picom draw no shadow for a window whose _COMPTON_SHADOW is 0.
    cookies.push_back(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, w, no_shadow, XCB_ATOM_CARDINAL, 32, 1, &none));
    // xcompmgr shadows no window with alpha, but keeps a shadow it made while it did not know
    // the window had alpha yet (from a change of size before the window was mapped) until the
    // window's opacity changes: full opacity, set and taken away, makes it look again. Not
    // while the window is hidden: its opacity then keeps it out of a snapshot.
    X11Reply<xcb_get_property_reply_t> now(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, opacity, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!now || now->type != XCB_ATOM_NONE) continue;
    cookies.push_back(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, w, opacity, XCB_ATOM_CARDINAL, 32, 1, &opaque));
    cookies.push_back(xcb_delete_property_checked(c, w, opacity));
  }
  X11DiscardErrors(c, cookies);
}
