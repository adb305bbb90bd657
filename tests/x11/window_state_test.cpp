/*
 * Checks hiding, staying on top, activation and user-time tracking against a real X server without
 * a window manager. Two connections stand for two programs: app owns the window under test, while
 * other plays the desktop, a rival program or the manager. A test sets the scene, calls the code
 * under test on app and reads the outcome back as properties, shapes, stacking, focus or pixels.
 * The server orders requests only within one connection, so setup done on one must be synced
 * before the other relies on it. The user-time test feeds hand-made events and needs no server.
 */
#include "platform/x11/x11_window_state.h"

#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <algorithm>

#include "x_helpers.h"

namespace {

// The window's _NET_WM_WINDOW_OPACITY, or -1 when it has none.
long long Opacity(xcb_connection_t* c, xcb_window_t w) {
  XcbPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, Intern(c, "_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
  // Only a single 32-bit value, 4 bytes, counts. The long long result keeps even a stored
  // 0xFFFFFFFF apart from -1.
  if (!r || xcb_get_property_value_length(r.get()) != 4) return -1;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
}

// The number of rectangles of the window's bounding shape; -1 when the window is not shaped.
int BoundingRectangles(xcb_connection_t* c, xcb_window_t w) {
  XcbPtr<xcb_shape_query_extents_reply_t> extents(
      xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, w), nullptr));
  // The flag is tested first because the server answers for an unshaped window with its default
  // rectangle, which would look like a shape of one box. So 0 means an empty shape and -1 means no
  // shape.
  if (!extents || !extents->bounding_shaped) return -1;
  XcbPtr<xcb_shape_get_rectangles_reply_t> r(
      xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_BOUNDING), nullptr));
  return r ? int(r->rectangles_len) : -1;
}

// Children of the root, bottom to top.
std::vector<xcb_window_t> Stacking(xcb_connection_t* c) {
  XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, Root(c)), nullptr));
  const xcb_window_t* kids = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
}

// Compares positions in the bottom-to-top list, so a higher index is nearer the viewer. False also
// when either window is not a child of the root, for example once it is destroyed or sits inside a
// frame.
bool Above(xcb_connection_t* c, xcb_window_t upper, xcb_window_t lower) {
  const auto order = Stacking(c);
  const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
  return u != order.end() && l != order.end() && u > l;
}

class WindowStateTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so both connections close before the server object
  // goes.
  Xvfb server{320, 240};
  XcbConnection app = Connect(server);
  XcbConnection other = Connect(server);
};

TEST_F(WindowStateTest, CompositorIsSeenByItsSelectionOwner) {
  EXPECT_FALSE(X11CompositorRunning(app.get(), 0));
  const xcb_window_t owner = MapWindow(other.get(), 0, 0, 1, 1, clBlack, 0, true);
  xcb_set_selection_owner(other.get(), owner, Intern(other.get(), "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
  // The owner was set on the other connection; without this round trip the query on app could
  // reach the server first.
  Sync(other.get());
  EXPECT_TRUE(X11CompositorRunning(app.get(), 0));
}

TEST_F(WindowStateTest, HiddenWindowLeavesTheScreenAndComesBack) {
  // Covers the whole screen and is mapped first, so lime shows wherever the red window is gone.
  MapWindow(other.get(), 0, 0, 320, 240, clLime);
  const xcb_window_t w = MapWindow(app.get(), 10, 10, 50, 40, clRed);
  ASSERT_EQ(RootPixel(app.get(), 30, 30), clRed);

  X11SetHidden(app.get(), w, true);
  EXPECT_EQ(RootPixel(app.get(), 30, 30), clLime);
  EXPECT_EQ(RootPixel(app.get(), 10, 10), clLime);
  EXPECT_EQ(Opacity(app.get(), w), 0);
  EXPECT_EQ(BoundingRectangles(app.get(), w), 0);

  X11SetHidden(app.get(), w, false);
  EXPECT_EQ(RootPixel(app.get(), 30, 30), clRed);
  // The window spans 10 to 59 across and 10 to 49 down (10 + 50 - 1, 10 + 40 - 1), so this is its
  // last pixel.
  EXPECT_EQ(RootPixel(app.get(), 59, 49), clRed);
  // Showing must remove the property and the shape altogether; full opacity or a full rectangle
  // would not give -1.
  EXPECT_EQ(Opacity(app.get(), w), -1);
  EXPECT_EQ(BoundingRectangles(app.get(), w), -1);
}

TEST_F(WindowStateTest, HidingAReparentedWindowHidesItsFrameToo) {
  // What a reparenting window manager does: our window inside a frame of its own.
  const xcb_window_t frame = MapWindow(other.get(), 5, 5, 70, 60, clBlue);
  // The frame starts at (5, 5) and the window goes to (10, 10) inside it, so on screen it covers
  // 15 to 64 by 15 to 54. Pixel (6, 6) belongs to the frame alone and (30, 30) to the window.
  const xcb_window_t w = MapWindow(app.get(), 0, 0, 50, 40, clRed);
  xcb_reparent_window(other.get(), w, frame, 10, 10);
  Sync(other.get());
  ASSERT_EQ(RootPixel(app.get(), 6, 6), clBlue);

  X11SetHidden(app.get(), w, true);
  EXPECT_EQ(Opacity(app.get(), frame), 0);
  EXPECT_EQ(BoundingRectangles(app.get(), frame), 0);
  EXPECT_NE(RootPixel(app.get(), 6, 6), clBlue);
  EXPECT_NE(RootPixel(app.get(), 30, 30), clRed);

  X11SetHidden(app.get(), w, false);
  EXPECT_EQ(Opacity(app.get(), frame), -1);
  EXPECT_EQ(RootPixel(app.get(), 6, 6), clBlue);
  EXPECT_EQ(RootPixel(app.get(), 30, 30), clRed);
}

TEST_F(WindowStateTest, VanishedWindowIsNoError) {
  const xcb_window_t w = MapWindow(app.get(), 0, 0, 10, 10, clRed);
  xcb_destroy_window(app.get(), w);
  X11SetHidden(app.get(), w, true);
  X11SetHidden(app.get(), w, false);
  EXPECT_EQ(xcb_connection_has_error(app.get()), 0);
  // xcb queues the error of an unchecked request as an event with response type 0.
  for (const auto& e : DrainEvents(app.get())) EXPECT_NE(e->response_type, 0) << "an X error reached the queue";
}

TEST_F(WindowStateTest, StaysAboveOtherProgramsWindowsButNotAboveItsOwnOrMenus) {
  const xcb_window_t w = MapWindow(app.get(), 0, 0, 100, 100, clRed);
  X11StayOnTop on_top(app.get(), Root(app.get()), w);
  // The round trip inside also ensures that the server has handled the constructor's requests
  // before another program maps a window; otherwise its MapNotify could be missed.
  DrainEvents(app.get());

  struct Case {
    const char* name;
    bool ours, override_redirect, raised;
  };
  const Case cases[] = {{"another program's window", false, false, true},
                        {"another program's menu", false, true, false},
                        {"our own dialog", true, false, false}};
  for (const Case& c : cases) {
    xcb_connection_t* owner = c.ours ? app.get() : other.get();
    // The newcomer covers 20 to 59 both ways, inside the 100x100 window, and starts on top. So
    // (30, 30) shows blue until w is raised over it.
    const xcb_window_t newcomer = MapWindow(owner, 20, 20, 40, 40, clBlue, 0, c.override_redirect);
    auto map = WaitForEvent(app.get(), [&](const xcb_generic_event_t* e) {
      return EventType(e) == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t*>(e)->window == newcomer;
    });
    ASSERT_TRUE(map) << c.name << ": no MapNotify";
    on_top.Handle(map.get());
    Sync(app.get());
    EXPECT_EQ(Above(app.get(), w, newcomer), c.raised) << c.name;
    EXPECT_EQ(RootPixel(app.get(), 30, 30), c.raised ? clRed : clBlue) << c.name;
    xcb_destroy_window(owner, newcomer);
    Sync(owner);
  }
}

TEST_F(WindowStateTest, StayOnTopKeepsTheRootEventsQtSelected) {
  const xcb_window_t root = Root(app.get());
  const std::uint32_t property_change = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // The server keeps one event mask per client and window, and a new selection replaces the old
  // one. Adding substructure events must therefore carry over what this connection had selected
  // before.
  xcb_change_window_attributes(app.get(), root, XCB_CW_EVENT_MASK, &property_change);
  const xcb_window_t w = MapWindow(app.get(), 0, 0, 10, 10, clRed);
  X11StayOnTop on_top(app.get(), root, w);
  XcbPtr<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(app.get(), xcb_get_window_attributes(app.get(), root), nullptr));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->your_event_mask, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

}  // namespace

namespace {

xcb_window_t InputFocus(xcb_connection_t* c) {
  XcbPtr<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return r ? r->focus : xcb_window_t{XCB_WINDOW_NONE};
}

class ActivationTest : public WindowStateTest {};

// Without a window manager the window takes the focus itself; one it cannot have (the window
// not viewable, or gone) is no error and leaves the focus where it was.
TEST_F(ActivationTest, WithoutAManagerTheWindowTakesTheFocusOrNothingHappens) {
  const xcb_window_t elsewhere = MapWindow(other.get(), 0, 0, 20, 20, clBlue);
  const struct {
    const char* name;
    bool map, destroy, focused;
  } cases[] = {{"mapped", true, false, true}, {"never mapped", false, false, false}, {"gone", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, as the first one moves the focus to w.
    xcb_set_input_focus(other.get(), XCB_INPUT_FOCUS_PARENT, elsewhere, XCB_CURRENT_TIME);
    Sync(other.get());
    const xcb_window_t w = c.map ? MapWindow(app.get(), 30, 30, 50, 40, clRed) : xcb_generate_id(app.get());
    if (!c.map)
      xcb_create_window(app.get(), XCB_COPY_FROM_PARENT, w, Root(app.get()), 30, 30, 50, 40, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (c.destroy) xcb_destroy_window(app.get(), w);
    Sync(app.get());
    X11Activate(app.get(), Root(app.get()), w, XCB_CURRENT_TIME);
    EXPECT_EQ(InputFocus(app.get()), c.focused ? w : elsewhere);
    EXPECT_EQ(xcb_connection_has_error(app.get()), 0);
    for (const auto& e : DrainEvents(app.get())) EXPECT_NE(e->response_type, 0) << "an X error reached the queue";
  }
}

// With a window manager (a client holds WM_S0) the window asks it, as an application, with the
// time of the user's input, and leaves the focus to it.
TEST_F(ActivationTest, WithAManagerTheWindowAsksItAndLeavesTheFocusAlone) {
  // Serves twice: it owns WM_S0, and it is the mapped window that holds the focus, so a focus
  // taken by w would show.
  const xcb_window_t manager = MapWindow(other.get(), 0, 0, 1, 1, clBlack, 0, true);
  xcb_set_selection_owner(other.get(), manager, Intern(other.get(), "WM_S0"), XCB_CURRENT_TIME);
  const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  // The server grants this selection on a window to one client at a time. Holding it on the root
  // lets this connection receive messages sent there for the manager.
  xcb_change_window_attributes(other.get(), Root(other.get()), XCB_CW_EVENT_MASK, &redirect);
  xcb_set_input_focus(other.get(), XCB_INPUT_FOCUS_PARENT, manager, XCB_CURRENT_TIME);
  Sync(other.get());
  // Created, not mapped: a map request would go to the manager, which maps nothing here.
  const xcb_window_t w = xcb_generate_id(app.get());
  xcb_create_window(app.get(), XCB_COPY_FROM_PARENT, w, Root(app.get()), 0, 0, 50, 40, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  Sync(app.get());

  X11Activate(app.get(), Root(app.get()), w, 4242);
  const auto asked = WaitForEvent(other.get(), [&](const xcb_generic_event_t* e) {
    // SendEvent sets the top bit of the type, so it is masked off before comparing.
    return (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
  });
  ASSERT_TRUE(asked) << "the manager was not asked";
  const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(asked.get());
  EXPECT_EQ(message->type, Intern(other.get(), "_NET_ACTIVE_WINDOW"));
  EXPECT_EQ(message->window, w);
  EXPECT_EQ(message->format, 32);
  EXPECT_EQ(message->data.data32[0], 1u) << "not from an application";
  EXPECT_EQ(message->data.data32[1], 4242u) << "not the user's time";
  EXPECT_EQ(InputFocus(app.get()), manager) << "the window took the focus past the manager";
}

// The time goes from 0 to 100 to 250 and stays there: the property event is later, at 900, but is
// not user input.
TEST(UserTimeTest, TheLatestKeyButtonOrMotionTimeOnly) {
  X11UserTime time;
  EXPECT_EQ(time.Last(), XCB_CURRENT_TIME);
  xcb_key_press_event_t key{};
  key.response_type = XCB_KEY_PRESS;
  key.time = 100;
  time.Note(reinterpret_cast<const xcb_generic_event_t*>(&key));
  xcb_motion_notify_event_t motion{};
  motion.response_type = XCB_MOTION_NOTIFY | 0x80;  // sent by a client: still the user's
  motion.time = 250;
  time.Note(reinterpret_cast<const xcb_generic_event_t*>(&motion));
  xcb_property_notify_event_t property{};
  property.response_type = XCB_PROPERTY_NOTIFY;
  property.time = 900;
  time.Note(reinterpret_cast<const xcb_generic_event_t*>(&property));
  EXPECT_EQ(time.Last(), 250u);
}

}  // namespace
