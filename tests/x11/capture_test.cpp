#include "platform/x11/x11_capture.h"

#include <gtest/gtest.h>
#include <xcb/shm.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/x11/x11_pixel_format.h"
#include "platform/x11/x11_shm_strips.h"
#include "x_helpers.h"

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
  Xvfb server = route == Route::kServerNoShm ? Xvfb(1024, 1200, {"-extension", "MIT-SHM"})
                                                   : Xvfb(1024, 1200);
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
  Xvfb server(640, 480);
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
  Xvfb server(640, 480);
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
  Xvfb server(320, 240);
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
  Xvfb server(320, 240);
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  const std::vector<TPixel> pattern = PaintPatternOn(painter.get(), 320, 240, clYellow, 2, 3, 8, 6);

  TBitmap shot(12, 10);
  X11CaptureRoot(reader.get(), Root(reader.get()), shot, false);
  ExpectPatternAt(shot, pattern, 2, 3, 8, 6);
  EXPECT_EQ(shot.Pixel(11, 9), clYellow);
}

TEST(Capture, AreaLargerThanTheScreenThrowsAndTheConnectionLives) {
  Xvfb server(320, 240);
  XcbConnection reader = Connect(server);
  TBitmap too_big(321, 240);
  EXPECT_THROW(X11CaptureRoot(reader.get(), Root(reader.get()), too_big, false), std::runtime_error);
  EXPECT_EQ(xcb_connection_has_error(reader.get()), 0);
  TBitmap fits(320, 240);
  EXPECT_NO_THROW(X11CaptureRoot(reader.get(), Root(reader.get()), fits, false));
}

TEST(Capture, BrokenConnectionThrows) {
  Xvfb server(320, 240);
  XcbConnection reader = Connect(server);
  const xcb_window_t root = Root(reader.get());
  TBitmap shot(10, 10);
  BreakConnection(reader.get());
  ASSERT_NE(xcb_connection_has_error(reader.get()), 0);
  EXPECT_THROW(X11CaptureRoot(reader.get(), root, shot, true), std::runtime_error);
}

// A program beneath that paints its window only when asked to (on Expose), from its own thread,
// a few milliseconds later, as a busy program does. It notes when each repaint was sent and when
// the server had done it.
class RepaintingClient {
 public:
  using Clock = std::chrono::steady_clock;
  struct Repaint {
    Clock::time_point sent, done;
  };

  RepaintingClient(const Xvfb& server, int x, int y, int w, int h, std::vector<TPixel> picture)
      : c_(Connect(server)), w_(w), h_(h), picture_(std::move(picture)) {
    window_ = MapWindow(c_.get(), x, y, w, h, clBlue, XCB_EVENT_MASK_EXPOSURE);
    PutPixels(c_.get(), window_, picture_, w_, h_);
    thread_ = std::thread([this] {
      while (!stop_) {
        auto e = WaitForEvent(c_.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_EXPOSE; }, 50);
        if (!e) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point sent = Clock::now();
        PutPixels(c_.get(), window_, picture_, w_, h_);
        Sync(c_.get());
        const std::lock_guard<std::mutex> lock(mutex_);
        repaints_.push_back({sent, Clock::now()});
      }
    });
  }
  ~RepaintingClient() {
    stop_ = true;
    thread_.join();
  }

  // The first repaint sent after `after`, when there was one.
  std::optional<Repaint> FirstRepaintAfter(Clock::time_point after) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Repaint& r : repaints_)
      if (r.sent > after) return r;
    return std::nullopt;
  }

 private:
  XcbConnection c_;
  int w_, h_;
  std::vector<TPixel> picture_;
  xcb_window_t window_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Repaint> repaints_;
  std::thread thread_;
};

// The capture waits for the screen to stay quiet longer than this: a window beneath that has
// repainted within this time of being uncovered, just before the capture began, must be in the
// picture. (A loaded machine can keep the window's program from repainting for longer: such a
// round tells nothing and another is made.)
constexpr std::chrono::milliseconds kPromptRepaint{20};

TEST(Capture, WaitsUntilTheWindowsBeneathHaveRepainted) {
  Xvfb server(320, 240);
  const std::vector<TPixel> pattern = Pattern(60, 40);
  RepaintingClient beneath(server, 50, 50, 60, 40, pattern);
  XcbConnection app = Connect(server);
  int told = 0;
  for (int round = 0; round < 20 && told < 3; ++round) {
    const xcb_window_t cover = MapWindow(app.get(), 40, 40, 100, 100, clRed);
    xcb_unmap_window(app.get(), cover);
    Sync(app.get());
    // The server has uncovered the window: a repaint sent from now on is of the uncovered window.
    const RepaintingClient::Clock::time_point uncovered = RepaintingClient::Clock::now();
    TBitmap shot(320, 240);
    X11CaptureRoot(app.get(), Root(app.get()), shot, true);
    xcb_destroy_window(app.get(), cover);
    std::optional<RepaintingClient::Repaint> repaint;
    WaitUntil([&] { return (repaint = beneath.FirstRepaintAfter(uncovered)).has_value(); }, kPromptRepaint,
              std::chrono::milliseconds(1));
    if (!repaint || repaint->done > uncovered + kPromptRepaint) continue;
    ++told;
    ExpectPatternAt(shot, pattern, 50, 50, 60, 40);
  }
  EXPECT_EQ(told, 3) << "in only " << told << " of 20 rounds did the window beneath repaint within "
                      << kPromptRepaint.count() << " ms";
}

// Other colour depths. The rule: a channel narrower than 8 bits is widened by repeating its bits
// from the top (5-bit 0b10110 reads as 0b10110101, so 0 stays 0 and 31 gives 255); a wider one
// keeps its top 8 bits (10-bit 1023 gives 255, 514 gives 128).
std::uint32_t Widen(std::uint32_t v, int bits) {
  if (bits >= 8) return v >> (bits - 8);
  std::uint32_t out = 0;
  for (int i = 7; i >= 0; --i) {
    const int from = bits - 1 - (7 - i) % bits;  // bit i of the result repeats the channel's bits
    out |= ((v >> from) & 1u) << i;
  }
  return out;
}

struct DepthCase {
  const char* name;
  int depth;
  int bits_per_pixel;
  int red_bits, green_bits, blue_bits;  // channels from the top down: red highest, blue lowest
  bool shared;                          // through the shared strips, else through the socket
};

void PrintTo(const DepthCase& d, std::ostream* os) { *os << d.name; }

class CaptureDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(CaptureDepths, EveryChannelValueReadsAsTheRuleWidensOrNarrowsIt) {
  const DepthCase& d = GetParam();
  const int w = 64, h = 40;
  Xvfb server(320, 240, {"-screen", "0", "320x240x" + std::to_string(d.depth)});
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  ASSERT_EQ(xcb_setup_roots_iterator(xcb_get_setup(painter.get())).data->root_depth, d.depth);
  const xcb_window_t window = MapWindow(painter.get(), 10, 20, w, h, kNoBackground);

  // Every channel runs through its whole range, the extremes included, and differs from the others.
  auto channel = [](int x, int y, int k, int bits) {
    return static_cast<std::uint32_t>((x * (k + 3) + y * 7 * (k + 1)) % (1 << bits));
  };
  std::vector<std::uint8_t> raw;
  std::vector<TColor> expected;
  const int bytes = d.bits_per_pixel / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t r = channel(x, y, 0, d.red_bits), g = channel(x, y, 1, d.green_bits),
                          b = channel(x, y, 2, d.blue_bits);
      const std::uint32_t pixel = r << (d.green_bits + d.blue_bits) | g << d.blue_bits | b;
      for (int i = 0; i < bytes; ++i) raw.push_back(static_cast<std::uint8_t>(pixel >> (8 * i)));  // LSB first
      expected.push_back(Widen(r, d.red_bits) | Widen(g, d.green_bits) << 8 | Widen(b, d.blue_bits) << 16);
    }
  const xcb_gcontext_t gc = xcb_generate_id(painter.get());
  xcb_create_gc(painter.get(), gc, window, 0, nullptr);
  xcb_put_image(painter.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, w, h, 0, 0, 0, static_cast<std::uint8_t>(d.depth),
                static_cast<std::uint32_t>(raw.size()), raw.data());
  Sync(painter.get());

  std::unique_ptr<X11ShmStrips> strips;
  if (d.shared) strips = std::make_unique<X11ShmStrips>(reader.get(), X11CaptureStripBytes(320));
  TBitmap shot(320, 240);
  ASSERT_NO_THROW(X11CaptureRoot(reader.get(), Root(reader.get()), shot, false, strips.get()));
  if (d.shared) {
    EXPECT_TRUE(strips->Usable());
  }
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shot.Pixel(10 + x, 20 + y) != expected[std::size_t(y) * w + x] && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shot.Pixel(10 + x, 20 + y)
                      << " instead of " << expected[std::size_t(y) * w + x];
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureDepths,
                         ::testing::Values(DepthCase{"Rgb565Shared", 16, 16, 5, 6, 5, true},
                                           DepthCase{"Rgb565Socket", 16, 16, 5, 6, 5, false},
                                           DepthCase{"Rgb101010Shared", 30, 32, 10, 10, 10, true},
                                           DepthCase{"Rgb101010Socket", 30, 32, 10, 10, 10, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST(Capture, PaletteScreenReadsTheColoursItsMapGivesThePixels) {
  Xvfb server(320, 240, {"-screen", "0", "320x240x8"});
  XcbConnection painter = Connect(server);
  XcbConnection reader = Connect(server);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(painter.get())).data;
  ASSERT_EQ(screen->root_depth, 8);
  const TColor colours[] = {0x102030, 0xF0E0D0, 0x00FF00, 0x808080};
  std::vector<std::uint8_t> indexes;
  for (const TColor c : colours) {
    XcbPtr<xcb_alloc_color_reply_t> reply(xcb_alloc_color_reply(
        painter.get(),
        xcb_alloc_color(painter.get(), screen->default_colormap, static_cast<std::uint16_t>((c & 0xff) * 257),
                        static_cast<std::uint16_t>((c >> 8 & 0xff) * 257), static_cast<std::uint16_t>((c >> 16) * 257)),
        nullptr));
    ASSERT_TRUE(reply);
    indexes.push_back(static_cast<std::uint8_t>(reply->pixel));
  }
  const xcb_window_t window = MapWindow(painter.get(), 0, 0, 4, 1, kNoBackground);
  const xcb_gcontext_t gc = xcb_generate_id(painter.get());
  xcb_create_gc(painter.get(), gc, window, 0, nullptr);
  xcb_put_image(painter.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, 4, 1, 0, 0, 0, 8, 4, indexes.data());
  Sync(painter.get());
  TBitmap shot(8, 2);
  ASSERT_NO_THROW(X11CaptureRoot(reader.get(), Root(reader.get()), shot, false));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(shot.Pixel(x, 0), colours[x]) << "pixel " << x;
}

// Layouts no test server runs, converted without one.
TEST(PixelConverter, PackedAndMostSignificantFirstLayoutsRead) {
  X11VisualFormat packed;  // 24 bits per pixel, least significant byte first
  packed.depth = 24;
  packed.bits_per_pixel = 24;
  packed.red_mask = 0xff0000, packed.green_mask = 0xff00, packed.blue_mask = 0xff;
  const std::uint8_t packed_row[] = {0x33, 0x22, 0x11, 0xcc, 0xbb, 0xaa};
  X11VisualFormat msb = packed;  // 16 bits, 5-6-5, most significant byte first
  msb.depth = 16, msb.bits_per_pixel = 16, msb.lsb_first = false;
  msb.red_mask = 0xf800, msb.green_mask = 0x07e0, msb.blue_mask = 0x001f;
  const std::uint8_t msb_row[] = {0xf8, 0x00, 0x07, 0xff};  // pure red; green and blue full
  struct {
    const X11VisualFormat& format;
    const std::uint8_t* row;
    TColor first, second;
  } const cases[] = {{packed, packed_row, 0x332211, 0xccbbaa}, {msb, msb_row, 0x0000ff, 0xffff00}};
  for (const auto& c : cases) {
    const X11PixelConverter converter(c.format);
    TPixel out[2];
    converter.ConvertRow(c.row, out, 2);
    EXPECT_EQ(ToColor(out[0]), c.first) << c.format.bits_per_pixel << " bits per pixel";
    EXPECT_EQ(ToColor(out[1]), c.second) << c.format.bits_per_pixel << " bits per pixel";
    EXPECT_EQ(out[0] & kOpaque, kOpaque);
  }
  EXPECT_EQ(X11PixelConverter(packed).RowBytes(3), 12u);  // 9 bytes padded to 32 bits
}

TEST(PixelConverter, LayoutsThatHoldNoColourAreRefused) {
  X11VisualFormat base;
  base.depth = 24, base.bits_per_pixel = 32;
  base.red_mask = 0xff0000, base.green_mask = 0xff00, base.blue_mask = 0xff;
  X11VisualFormat four_bits = base, split_mask = base, no_blue = base, no_palette = base;
  four_bits.depth = 4, four_bits.bits_per_pixel = 4;
  split_mask.green_mask = 0xf00f00;
  no_blue.blue_mask = 0;
  no_palette.depth = 8, no_palette.bits_per_pixel = 8, no_palette.visual_class = XCB_VISUAL_CLASS_PSEUDO_COLOR;
  for (const X11VisualFormat& f : {four_bits, split_mask, no_blue, no_palette})
    EXPECT_THROW(X11PixelConverter{f}, X11UnreadablePixelFormat) << f.bits_per_pixel << " " << std::hex << f.green_mask;
  EXPECT_NO_THROW(X11PixelConverter{base});
}

}  // namespace
