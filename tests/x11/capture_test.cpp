#include "platform/x11/x11_capture.h"

#include <gtest/gtest.h>
#include <xcb/shm.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/x11/x11_shm_strips.h"
#include "x_helpers.h"
#include "xvfb_server.h"

namespace {

// Every channel distinct, so that a swapped red and blue shows.
std::vector<TPixel> Pattern(int w, int h) {
  std::vector<TPixel> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(ToPixel(TColor(0x10 + x) | TColor(0x40 + y) << 8 | TColor(0xA0 + x + y) << 16));
  return p;
}

// A desktop of one colour with a window of the pattern at (left, top); returns the pattern.
std::vector<TPixel> PaintPatternOn(xcb_connection_t* painter, int screen_w, int screen_h, TColor desktop, int left,
                                   int top, int w, int h) {
  MapWindow(painter, 0, 0, screen_w, screen_h, desktop);
  std::vector<TPixel> pattern = Pattern(w, h);
  PutPixels(painter, MapWindow(painter, left, top, w, h, kNoBackground), pattern, w, h);
  return pattern;
}

// A request longer than the server accepts shuts the connection down.
void BreakConnection(xcb_connection_t* c) {
  std::vector<std::uint8_t> huge(64u << 20);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, Root(c), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(huge.size()), huge.data());
  Sync(c);
}

void ExpectPatternAt(const TBitmap& b, const std::vector<TPixel>& pattern, int left, int top, int w, int h) {
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (b.Pixel(left + x, top + y) != ToColor(pattern[std::size_t(y) * w + x]) && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << b.Pixel(left + x, top + y)
                      << " instead of " << ToColor(pattern[std::size_t(y) * w + x]);
  EXPECT_EQ(wrong, 0);
}

// The ways the pixels can come over: each must give the same picture.
enum class Route {
  kShared,          // through shared memory
  kSocket,          // through the socket, by choice
  kServerNoShm,     // a server without MIT-SHM: the strips are unusable, the socket serves
  kStripUnderARow,  // strips too small for one row of the screen: the socket serves
};

struct RouteCase {
  const char* name;
  Route route;
};

class CaptureRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(CaptureRoutes, PixelsOfAPaintedWindowComeOverExactlyAcrossStripSeams) {
  // Tall enough that the read is split into many strips; the window straddles a seam.
  const Route route = GetParam().route;
  XvfbServer server = route == Route::kServerNoShm ? XvfbServer(1024, 1200, {"-extension", "MIT-SHM"})
                                                   : XvfbServer(1024, 1200);
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  const std::vector<TPixel> pattern = PaintPatternOn(painter.get(), 1024, 1200, clAqua, 100, 1010, 40, 30);

  std::unique_ptr<X11ShmStrips> strips;
  if (route != Route::kSocket)
    strips = std::make_unique<X11ShmStrips>(reader.get(), route == Route::kStripUnderARow ? 1000 : X11CaptureStripBytes(1024));
  EXPECT_EQ(strips && strips->Usable(), route == Route::kShared || route == Route::kStripUnderARow);

  TBitmap shot(1024, 1200);
  X11CaptureRoot(reader.get(), Root(reader.get()), shot, false, strips.get());
  ExpectPatternAt(shot, pattern, 100, 1010, 40, 30);
  EXPECT_EQ(shot.Pixel(99, 1010), clAqua);
  EXPECT_EQ(shot.Pixel(140, 1039), clAqua);
  EXPECT_EQ(shot.Pixel(1023, 1199), clAqua);
  EXPECT_EQ(shot.Pixel(0, 0), clAqua);
  EXPECT_EQ(xcb_connection_has_error(reader.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureRoutes,
                         ::testing::Values(RouteCase{"Shared", Route::kShared}, RouteCase{"Socket", Route::kSocket},
                                           RouteCase{"ServerWithoutShm", Route::kServerNoShm},
                                           RouteCase{"StripUnderARow", Route::kStripUnderARow}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST(Capture, SharedStripsServeCaptureAfterCaptureAndFollowTheScreen) {
  // The same strips, kept from one capture to the next, must never hand over stale pixels.
  XvfbServer server(640, 480);
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  X11ShmStrips strips(reader.get(), X11CaptureStripBytes(640));
  ASSERT_TRUE(strips.Usable());
  for (const TColor colour : {clRed, clLime, clBlue}) {
    MapWindow(painter.get(), 0, 0, 640, 480, colour);
    Sync(painter.get());
    TBitmap shot(640, 480);
    X11CaptureRoot(reader.get(), Root(reader.get()), shot, false, &strips);
    EXPECT_EQ(shot.Pixel(0, 0), colour);
    EXPECT_EQ(shot.Pixel(639, 479), colour);
    EXPECT_EQ(shot.Pixel(320, 240), colour);
  }
  EXPECT_TRUE(strips.Usable());
}

TEST(Capture, RefusedSharedRequestFallsBackToTheSocketWithTheWholePicture) {
  XvfbServer server(640, 480);
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  const std::vector<TPixel> pattern = PaintPatternOn(painter.get(), 640, 480, clYellow, 600, 460, 20, 10);
  X11ShmStrips strips(reader.get(), X11CaptureStripBytes(640));
  ASSERT_TRUE(strips.Usable());
  // The server forgets the second segment: the strips after the first are refused.
  xcb_shm_detach(reader.get(), strips.Segment(1));
  Sync(reader.get());

  TBitmap shot(640, 480);
  X11CaptureRoot(reader.get(), Root(reader.get()), shot, false, &strips);
  ExpectPatternAt(shot, pattern, 600, 460, 20, 10);
  EXPECT_EQ(shot.Pixel(0, 0), clYellow);
  EXPECT_FALSE(strips.Usable());
  EXPECT_EQ(xcb_connection_has_error(reader.get()), 0);
}

TEST(Capture, StripsOnABrokenConnectionAreUnusableAndCaptureThrows) {
  XvfbServer server(320, 240);
  XcbConnection reader = Connect(server);
  const xcb_window_t root = Root(reader.get());
  BreakConnection(reader.get());
  ASSERT_NE(xcb_connection_has_error(reader.get()), 0);
  X11ShmStrips strips(reader.get(), X11CaptureStripBytes(320));
  EXPECT_FALSE(strips.Usable());
  TBitmap shot(10, 10);
  EXPECT_THROW(X11CaptureRoot(reader.get(), root, shot, false, &strips), std::runtime_error);
}

TEST(Capture, SmallerDestinationReadsTheTopLeftCorner) {
  XvfbServer server(320, 240);
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  const std::vector<TPixel> pattern = PaintPatternOn(painter.get(), 320, 240, clYellow, 2, 3, 8, 6);

  TBitmap shot(12, 10);
  X11CaptureRoot(reader.get(), Root(reader.get()), shot, false);
  ExpectPatternAt(shot, pattern, 2, 3, 8, 6);
  EXPECT_EQ(shot.Pixel(11, 9), clYellow);
}

TEST(Capture, AreaLargerThanTheScreenThrowsAndTheConnectionLives) {
  XvfbServer server(320, 240);
  XcbConnection reader = Connect(server);
  TBitmap too_big(321, 240);
  EXPECT_THROW(X11CaptureRoot(reader.get(), Root(reader.get()), too_big, false), std::runtime_error);
  EXPECT_EQ(xcb_connection_has_error(reader.get()), 0);
  TBitmap fits(320, 240);
  EXPECT_NO_THROW(X11CaptureRoot(reader.get(), Root(reader.get()), fits, false));
}

TEST(Capture, BrokenConnectionThrows) {
  XvfbServer server(320, 240);
  XcbConnection reader = Connect(server);
  const xcb_window_t root = Root(reader.get());
  TBitmap shot(10, 10);
  BreakConnection(reader.get());
  ASSERT_NE(xcb_connection_has_error(reader.get()), 0);
  EXPECT_THROW(X11CaptureRoot(reader.get(), root, shot, true), std::runtime_error);
}

// A program beneath that paints its window only when asked to (on Expose), from its own thread,
// a few milliseconds later, as a busy program does.
class RepaintingClient {
 public:
  RepaintingClient(const XvfbServer& server, int x, int y, int w, int h, std::vector<TPixel> picture)
      : c_(Connect(server)), w_(w), h_(h), picture_(std::move(picture)) {
    window_ = MapWindow(c_.get(), x, y, w, h, clBlue, XCB_EVENT_MASK_EXPOSURE);
    PutPixels(c_.get(), window_, picture_, w_, h_);
    thread_ = std::thread([this] {
      while (!stop_) {
        auto e = WaitForEvent(c_.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_EXPOSE; }, 50);
        if (!e) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PutPixels(c_.get(), window_, picture_, w_, h_);
      }
    });
  }
  ~RepaintingClient() {
    stop_ = true;
    thread_.join();
  }

 private:
  XcbConnection c_;
  int w_, h_;
  std::vector<TPixel> picture_;
  xcb_window_t window_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Capture, WaitsUntilTheWindowsBeneathHaveRepainted) {
  XvfbServer server(320, 240);
  const std::vector<TPixel> pattern = Pattern(60, 40);
  RepaintingClient beneath(server, 50, 50, 60, 40, pattern);
  XcbConnection app = Connect(server);
  for (int round = 0; round < 3; ++round) {
    const xcb_window_t cover = MapWindow(app.get(), 40, 40, 100, 100, clRed);
    xcb_unmap_window(app.get(), cover);
    Sync(app.get());
    TBitmap shot(320, 240);
    X11CaptureRoot(app.get(), Root(app.get()), shot, true);
    ExpectPatternAt(shot, pattern, 50, 50, 60, 40);
    xcb_destroy_window(app.get(), cover);
  }
}

}  // namespace
