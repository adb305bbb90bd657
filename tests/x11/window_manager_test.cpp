// The X11 pieces under a real reparenting window manager (openbox).
#include <gtest/gtest.h>

#include <vector>

#include "support/process.h"
#include "platform/x11/x11_key_shape.h"
#include "platform/x11/x11_window_state.h"
#include "x_helpers.h"

namespace {

constexpr TColor kDesktop = clLime;

class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain desktop colour, so that whatever shows through is known.
    const std::uint32_t lime = 0x00ff00;
    xcb_change_window_attributes(other.get(), Root(other.get()), XCB_CW_BACK_PIXEL, &lime);
    xcb_clear_area(other.get(), 0, Root(other.get()), 0, 0, 0, 0);
    Sync(other.get());
    ASSERT_TRUE(WaitForWindowManager(other.get())) << "openbox did not start";
  }
  void TearDown() override { app.reset(); }

  // A frameless window of ours (as Qt makes it), once the window manager has framed and shown it.
  xcb_window_t OpenManagedWindow(int w, int h, TColor colour) {
    const xcb_window_t window = MapManagedWindow(app.get(), 30, 30, w, h);
    EXPECT_NE(window, 0u) << "the window manager did not frame the window";
    picture.assign(std::size_t(w) * h, ToPixel(colour));
    width = w;
    height = h;
    Repaint(window);
    return window;
  }
  void Repaint(xcb_window_t window) { PutPixels(app.get(), window, picture, width, height); }

  // Where the window's (x, y) lies on the screen.
  std::pair<int, int> OnScreen(xcb_window_t window, int x, int y) {
    XcbPtr<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
        app.get(), xcb_translate_coordinates(app.get(), window, Root(app.get()), std::int16_t(x), std::int16_t(y)),
        nullptr));
    return r ? std::pair<int, int>{r->dst_x, r->dst_y} : std::pair<int, int>{-1, -1};
  }
  // Our window has no background: it is painted again before each look, since the window
  // manager may map or reshape the frame at any moment.
  bool ScreenShows(xcb_window_t window, int x, int y, TColor expected) {
    Repaint(window);
    const auto [sx, sy] = OnScreen(window, x, y);
    return RootPixel(app.get(), sx, sy) == expected;
  }

  Xvfb server{400, 300};
  XcbConnection app = Connect(server);
  XcbConnection other = Connect(server);
  ChildProcess openbox{{"openbox", "--sm-disable"}, {{"DISPLAY", server.Display()}}};
  std::vector<TPixel> picture;
  int width = 0, height = 0;
};

TEST_F(WindowManagerTest, KeyPixelsShowTheDesktopThroughTheFrame) {
  const xcb_window_t w = OpenManagedWindow(60, 40, clRed);
  ASSERT_TRUE(WaitUntil([&] { return ScreenShows(w, 5, 5, clRed); }));
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) picture[std::size_t(y) * width + x] = ToPixel(KeyColor);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(PixelBufferSource(picture.data(), width, height, width), ToPixel(KeyColor));
  EXPECT_TRUE(WaitUntil([&] { return ScreenShows(w, 15, 15, kDesktop); })) << "key pixel not see-through";
  EXPECT_TRUE(ScreenShows(w, 5, 5, clRed)) << "ink not shown";
  EXPECT_TRUE(ScreenShows(w, 35, 25, clRed)) << "ink not shown";
}

TEST_F(WindowManagerTest, ChangedAreaLandsOnTheFrameWhereTheWindowLies) {
  const xcb_window_t w = OpenManagedWindow(60, 40, clRed);
  ASSERT_TRUE(WaitUntil([&] { return ScreenShows(w, 5, 5, clRed); }));
  picture[std::size_t(30) * width + 50] = ToPixel(KeyColor);
  X11KeyShape shape(app.get(), w, false);
  const PixelBufferSource src(picture.data(), width, height, width);
  shape.SetAll(src, ToPixel(KeyColor));
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) picture[std::size_t(y) * width + x] = ToPixel(KeyColor);
  shape.Update(src, ToPixel(KeyColor), Rect(5, 5, 35, 25));
  EXPECT_TRUE(WaitUntil([&] { return ScreenShows(w, 10, 10, kDesktop) && ScreenShows(w, 29, 19, kDesktop); }))
      << "changed key pixels not see-through";
  EXPECT_TRUE(ScreenShows(w, 9, 10, clRed)) << "ink beside the change lost";
  EXPECT_TRUE(ScreenShows(w, 30, 19, clRed)) << "ink beside the change lost";
  EXPECT_TRUE(ScreenShows(w, 10, 20, clRed)) << "ink beside the change lost";
  EXPECT_TRUE(ScreenShows(w, 50, 30, kDesktop)) << "see-through outside the change lost";
}

// The manager copies a changed bounding shape of the window onto its frame in one request,
// which for many boxes costs the server seconds: the window itself must not carry one.
TEST_F(WindowManagerTest, ManagerIsGivenNoBoundingShapeToCopy) {
  const xcb_window_t w = OpenManagedWindow(60, 40, clRed);
  ASSERT_TRUE(WaitUntil([&] { return ScreenShows(w, 5, 5, clRed); }));
  for (int y = 0; y < height; ++y)
    for (int x = (y & 1); x < width; x += 2) picture[std::size_t(y) * width + x] = ToPixel(KeyColor);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(PixelBufferSource(picture.data(), width, height, width), ToPixel(KeyColor));
  XcbPtr<xcb_shape_query_extents_reply_t> extents(
      xcb_shape_query_extents_reply(app.get(), xcb_shape_query_extents(app.get(), w), nullptr));
  ASSERT_TRUE(extents);
  EXPECT_FALSE(extents->bounding_shaped);
  EXPECT_TRUE(WaitUntil([&] { return ScreenShows(w, 1, 1, kDesktop) && ScreenShows(w, 0, 1, clRed); }))
      << "half-tone not see-through between its dots";
}

// Every mapped window inside the frame takes a clip of the frame's shape; two copies of a shape
// of many boxes make the server's sort of the frame's children quadratic (minutes for half-tone
// ink). The manager's windows hidden beneath ours must be unmapped before the shape is set.
TEST_F(WindowManagerTest, ManagerWindowsBeneathOursAreSetAsideWhileShaped) {
  const xcb_window_t w = OpenManagedWindow(60, 40, clRed);
  ASSERT_TRUE(WaitUntil([&] { return ScreenShows(w, 5, 5, clRed); }));
  const xcb_window_t frame = X11FrameOf(app.get(), w);
  ASSERT_NE(frame, 0u);
  auto viewable_beneath = [&] {
    std::vector<xcb_window_t> found;
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(app.get(), xcb_query_tree(app.get(), frame), nullptr));
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && children[i] != w; ++i) {
      XcbPtr<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
          app.get(), xcb_get_window_attributes(app.get(), children[i]), nullptr));
      if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) found.push_back(children[i]);
    }
    return found;
  };
  const std::vector<xcb_window_t> before = viewable_beneath();
  ASSERT_FALSE(before.empty()) << "this window manager keeps no window beneath ours: nothing to check";
  for (int y = 0; y < height; ++y)
    for (int x = (y & 1); x < width; x += 2) picture[std::size_t(y) * width + x] = ToPixel(KeyColor);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(PixelBufferSource(picture.data(), width, height, width), ToPixel(KeyColor));
  EXPECT_TRUE(viewable_beneath().empty());
  EXPECT_TRUE(WaitUntil([&] { return ScreenShows(w, 1, 1, kDesktop) && ScreenShows(w, 0, 1, clRed); }))
      << "half-tone not see-through between its dots";
  shape.Clear();
  EXPECT_TRUE(WaitUntil([&] { return ScreenShows(w, 1, 1, KeyColor); })) << "key pixel not opaque again";
}

TEST_F(WindowManagerTest, HiddenWindowAndFrameLeaveTheScreen) {
  const xcb_window_t w = OpenManagedWindow(60, 40, clRed);
  ASSERT_TRUE(WaitUntil([&] { return ScreenShows(w, 30, 20, clRed); }));
  X11SetHidden(app.get(), w, true);
  EXPECT_TRUE(WaitUntil([&] { return ScreenShows(w, 30, 20, kDesktop) && ScreenShows(w, 0, 0, kDesktop); }));
  X11SetHidden(app.get(), w, false);
  EXPECT_TRUE(WaitUntil([&] {
    return ScreenShows(w, 30, 20, clRed) && ScreenShows(w, 0, 0, clRed);
  }));
}

}  // namespace
