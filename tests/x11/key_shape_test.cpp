#include "platform/x11/x11_key_shape.h"

#include <gtest/gtest.h>
#include <xcb/shape.h>

#include "x_helpers.h"

namespace {

constexpr TPixel kKey = ToPixel(KeyColor);
constexpr TColor kInk = clRed;
constexpr TColor kBelow = clLime;
constexpr TColor kNearlyKey = KeyColor + 1;  // one step off in red: ink, not key

struct Picture {
  int width, height;
  std::vector<TPixel> pixels;
  Picture(int w, int h, TColor fill) : width(w), height(h), pixels(std::size_t(w) * h, ToPixel(fill)) {}
  void Set(int x, int y, TColor c) { pixels[std::size_t(y) * width + x] = ToPixel(c); }
  void Fill(TRect r, TColor c) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) Set(x, y, c);
  }
  TColor At(int x, int y) const { return ToColor(pixels[std::size_t(y) * width + x]); }
  PixelBufferSource Source() const { return PixelBufferSource(pixels.data(), width, height, width); }
};

// Our window over a window of another program that fills the screen.
class KeyShapeTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 20, kTop = 30;
  Xvfb server{640, 480};
  XcbConnection app = Connect(server);
  XcbConnection other = Connect(server);
  xcb_window_t below = MapWindow(other.get(), 0, 0, 640, 480, kBelow, XCB_EVENT_MASK_BUTTON_PRESS);
  xcb_window_t below_ready = (DrainEvents(other.get()), below);

  // Our window goes first: the other way round the root repaints through a clip of every dot,
  // which costs the server seconds.
  void TearDown() override { app.reset(); }

  // Like Qt's windows, ours has no background: the server paints nothing into it, the test
  // draws the picture after every change of the shape.
  xcb_window_t OpenWindow(const Picture& p) {
    const xcb_window_t w =
        MapWindow(app.get(), kLeft, kTop, p.width, p.height, kNoBackground, XCB_EVENT_MASK_BUTTON_PRESS);
    PutPixels(app.get(), w, p.pixels, p.width, p.height);
    return w;
  }

  // What the screen shows over the window's area: the picture where the window is opaque,
  // the window beneath where see_through says so.
  void ExpectScreen(const Picture& shown, const std::function<bool(int, int)>& see_through, const char* when) {
    const std::vector<TColor> screen = RootArea(app.get(), kLeft, kTop, shown.width, shown.height);
    ASSERT_EQ(screen.size(), shown.pixels.size());
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        const TColor expected = see_through(x, y) ? kBelow : shown.At(x, y);
        if (screen[std::size_t(y) * shown.width + x] != expected && ++wrong <= 5)
          ADD_FAILURE() << when << ": pixel " << x << "," << y << " shows " << std::hex
                        << screen[std::size_t(y) * shown.width + x] << " instead of " << expected;
      }
    EXPECT_EQ(wrong, 0) << when;
  }

  // The window that receives a click at (x, y) of our window's area.
  xcb_window_t ClickReceiver(int x, int y) {
    DrainEvents(app.get());
    DrainEvents(other.get());
    FakeClick(other.get(), kLeft + x, kTop + y);
    auto is_press = [](const xcb_generic_event_t* e) { return EventType(e) == XCB_BUTTON_PRESS; };
    if (auto e = WaitForEvent(app.get(), is_press, 300))
      return reinterpret_cast<xcb_button_press_event_t*>(e.get())->event;
    if (auto e = WaitForEvent(other.get(), is_press, 300))
      return reinterpret_cast<xcb_button_press_event_t*>(e.get())->event;
    return XCB_NONE;
  }

  // How many rectangles the window's shape of that kind holds.
  std::size_t ShapeRectangles(xcb_window_t w, xcb_shape_kind_t kind) {
    XcbPtr<xcb_shape_get_rectangles_reply_t> r(
        xcb_shape_get_rectangles_reply(app.get(), xcb_shape_get_rectangles(app.get(), w, kind), nullptr));
    return r ? std::size_t(xcb_shape_get_rectangles_rectangles_length(r.get())) : 0;
  }
};

// Half-tone dots (x + y even) over the columns left of `columns`, key colour elsewhere.
Picture HalfTone(int width, int height, int columns) {
  Picture p(width, height, KeyColor);
  for (int y = 0; y < height; ++y)
    for (int x = y % 2; x < columns; x += 2) p.Set(x, y, clBlack);
  return p;
}

Picture InkWithHoles() {
  Picture p(40, 20, kInk);
  p.Fill(Rect(5, 5, 15, 10), KeyColor);
  p.Set(30, 12, KeyColor);
  p.Set(31, 12, kNearlyKey);
  return p;
}

TEST_F(KeyShapeTest, SeeThroughAndClickThroughExactlyAtKeyPixels) {
  const Picture p = InkWithHoles();
  const xcb_window_t w = OpenWindow(Picture(40, 20, kInk));
  X11KeyShape shape(app.get(), w, false);
  // A second SetAll must replace the first shape, not add to it.
  shape.SetAll(Picture(40, 20, kInk).Source(), kKey);
  shape.SetAll(p.Source(), kKey);
  PutPixels(app.get(), w, p.pixels, p.width, p.height);
  ExpectScreen(p, [&](int x, int y) { return p.At(x, y) == KeyColor; }, "after SetAll");

  EXPECT_EQ(ClickReceiver(30, 12), below) << "click on a key pixel";
  EXPECT_EQ(ClickReceiver(10, 7), below) << "click inside the key block";
  EXPECT_EQ(ClickReceiver(31, 12), w) << "click on a pixel one step off the key";
  EXPECT_EQ(ClickReceiver(0, 0), w) << "click on ink";

  shape.Clear();
  PutPixels(app.get(), w, p.pixels, p.width, p.height);
  ExpectScreen(p, [](int, int) { return false; }, "after Clear");
  EXPECT_EQ(ClickReceiver(30, 12), w) << "click on a key pixel after Clear";
}

TEST_F(KeyShapeTest, AllKeyPictureMakesTheWholeWindowSeeThrough) {
  const Picture p(40, 20, KeyColor);
  const xcb_window_t w = OpenWindow(p);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(p.Source(), kKey);
  ExpectScreen(p, [](int, int) { return true; }, "all key");
  EXPECT_EQ(ClickReceiver(20, 10), below);
}

TEST_F(KeyShapeTest, UpdateChangesOnlyTheGivenArea) {
  Picture p = InkWithHoles();
  const xcb_window_t w = OpenWindow(p);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(p.Source(), kKey);

  p.Fill(Rect(5, 5, 15, 10), kInk);  // the block is inked over
  p.Set(2, 2, KeyColor);             // a new hole inside the area
  p.Set(30, 3, KeyColor);            // a new hole outside the area: not applied yet
  shape.Update(p.Source(), kKey, Rect(0, 0, 16, 11));
  PutPixels(app.get(), w, p.pixels, p.width, p.height);
  ExpectScreen(p, [&](int x, int y) { return p.At(x, y) == KeyColor && !(x == 30 && y == 3); }, "after Update");
  EXPECT_EQ(ClickReceiver(2, 2), below);
  EXPECT_EQ(ClickReceiver(7, 7), w);
  EXPECT_EQ(ClickReceiver(30, 3), w);
}

TEST_F(KeyShapeTest, HalfToneBeyondOneRequestKeepsEveryDot) {
  // 134,200 dots: more than one request carries, far more than the bounding shape may hold.
  const Picture p = HalfTone(610, 440, 610);
  const xcb_window_t w = OpenWindow(p);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(p.Source(), kKey);
  EXPECT_TRUE(shape.Coarse());
  PutPixels(app.get(), w, p.pixels, p.width, p.height);
  // Every dot shows; clicks pass at the key pixels between the dots in the first rows, the last
  // rows and in between, and are ours on the dots.
  const std::vector<TColor> screen = RootArea(app.get(), kLeft, kTop, p.width, p.height);
  ASSERT_EQ(screen.size(), p.pixels.size());
  int lost = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = y % 2; x < p.width; x += 2) lost += screen[std::size_t(y) * p.width + x] != clBlack;
  EXPECT_EQ(lost, 0) << "dots not shown";
  for (const int y : {0, 1, 219, 438, 439}) {
    EXPECT_EQ(ClickReceiver(y % 2 == 0 ? 1 : 0, y), below) << "between the dots, row " << y;
    EXPECT_EQ(ClickReceiver(609 - y % 2, y), below) << "between the dots, row " << y;
    EXPECT_EQ(ClickReceiver(y % 2 == 0 ? 300 : 301, y), w) << "a dot of row " << y;
  }
}

TEST_F(KeyShapeTest, DenseHalfToneKeepsTheBoundingShapeWithinItsBudget) {
  // 110,000 dots on the left, bare key on the right.
  const Picture p = HalfTone(600, 440, 500);
  const xcb_window_t w = OpenWindow(p);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(p.Source(), kKey);
  PutPixels(app.get(), w, p.pixels, p.width, p.height);
  EXPECT_LE(ShapeRectangles(w, XCB_SHAPE_SK_BOUNDING), X11KeyShape::kBoundingBudget);
  // The dots show and the bare part is seen through; between the dots the cover may show the key.
  const std::vector<TColor> screen = RootArea(app.get(), kLeft, kTop, p.width, p.height);
  ASSERT_EQ(screen.size(), p.pixels.size());
  int wrong = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const TColor shown = screen[std::size_t(y) * p.width + x];
      if (x < 500 && (x + y) % 2 == 0) wrong += shown != clBlack;
      if (x >= 502) wrong += shown != kBelow;
    }
  EXPECT_EQ(wrong, 0) << "pixels neither ink where there is ink nor the window beneath where there is none";
  EXPECT_EQ(ClickReceiver(101, 0), below) << "between the dots";
  EXPECT_EQ(ClickReceiver(100, 0), w) << "a dot";
  EXPECT_EQ(ClickReceiver(550, 200), below) << "bare key";

  // Once the ink is light again the bounding shape is exact and passes the clicks itself.
  const Picture light = InkWithHoles();
  shape.SetAll(light.Source(), kKey);
  EXPECT_FALSE(shape.Coarse());
  EXPECT_EQ(ShapeRectangles(w, XCB_SHAPE_SK_INPUT), 1u) << "the input shape was not given up";
  EXPECT_EQ(ClickReceiver(30, 12), below);
  EXPECT_EQ(ClickReceiver(31, 12), w);
}

TEST_F(KeyShapeTest, TheInkNeverDisappearsWhileTheShapeChanges) {
  // Another client watches the bounding shape: empty even for a moment, it would hide the ink and
  // have the window beneath paint over it.
  const Picture dense = HalfTone(600, 440, 500);
  const xcb_window_t w = OpenWindow(dense);
  xcb_shape_select_input(other.get(), w, 1);
  Sync(other.get());
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(dense.Source(), kKey);
  shape.SetAll(InkWithHoles().Source(), kKey);
  shape.SetAll(dense.Source(), kKey);
  Sync(app.get());
  const std::uint8_t notify = xcb_get_extension_data(other.get(), &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
  int changes = 0;
  for (const auto& e : DrainEvents(other.get())) {
    const auto* n = reinterpret_cast<const xcb_shape_notify_event_t*>(e.get());
    if (EventType(e.get()) != notify || n->shape_kind != XCB_SHAPE_SK_BOUNDING) continue;
    ++changes;
    EXPECT_FALSE(n->shaped && (n->extents_width == 0 || n->extents_height == 0)) << "the bounding shape went empty";
  }
  EXPECT_EQ(changes, 3) << "not every change of the shape was seen";
}

TEST_F(KeyShapeTest, CompositedShapesOnlyTheInput) {
  const Picture p = InkWithHoles();
  const xcb_window_t w = OpenWindow(p);
  X11KeyShape shape(app.get(), w, true);
  shape.SetAll(p.Source(), kKey);
  PutPixels(app.get(), w, p.pixels, p.width, p.height);
  // Without a compositor the key pixels stay visible; the compositor would show them clear.
  ExpectScreen(p, [](int, int) { return false; }, "input shape only");
  EXPECT_EQ(ClickReceiver(30, 12), below);
  EXPECT_EQ(ClickReceiver(31, 12), w);
  shape.Clear();
  EXPECT_EQ(ClickReceiver(30, 12), w);
}

TEST_F(KeyShapeTest, VanishedWindowIsNoError) {
  const Picture p = InkWithHoles();
  const xcb_window_t w = OpenWindow(p);
  xcb_destroy_window(app.get(), w);
  X11KeyShape shape(app.get(), w, false);
  shape.SetAll(p.Source(), kKey);
  shape.Update(p.Source(), kKey, Rect(0, 0, 40, 20));
  shape.Clear();
  EXPECT_EQ(xcb_connection_has_error(app.get()), 0);
  for (const auto& e : DrainEvents(app.get())) EXPECT_NE(e->response_type, 0) << "an X error reached the queue";
}

}  // namespace
