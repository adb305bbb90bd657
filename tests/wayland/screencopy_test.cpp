// The compositor's copy of its output: the pixel formats read, and the protocol against a
// compositor of the test's own that answers each capture as the test says.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wayland-server.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "raster/frame_reduction.h"
#include "platform/wayland/screencopy_capture.h"
#include "platform/wayland/shm_pixels.h"
#include "support/process.h"

// Our own description's interfaces, made by wayland-scanner into the Wayland layer.
extern "C" const wl_interface zwlr_screencopy_manager_v1_interface;
extern "C" const wl_interface zwlr_screencopy_frame_v1_interface;

namespace {

using namespace std::chrono_literals;

// The screencopy frame's events by opcode.
constexpr std::uint32_t kBufferEvent = 0, kFlagsEvent = 1, kReadyEvent = 2, kFailedEvent = 3;
// The bit of the flags event that says the rows are stored bottom up.
constexpr std::uint32_t kYInvert = 1;

// --- Pixels ------------------------------------------------------------------------------

struct FormatCase {
  const char* name;
  std::uint32_t format;
  TColor expected;  // of the word 0x80112233
};
// GoogleTest finds this by argument type and prints a case by its name instead of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ShmPixelsOfFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ShmPixelsOfFormat, ChannelsLandInTheirPlacesAndAlphaIsDropped) {
  // Two pixels in one row of 8 bytes, stored top down.
  const ShmLayout layout{GetParam().format, 2, 1, 8, false};
  // The top bytes, 0x80 and 0x00, are there to be ignored: the second word must come out as full
  // white even in the formats where that byte is an alpha of 0.
  const std::uint32_t words[2] = {0x80112233u, 0x00FFFFFFu};
  ASSERT_TRUE(ShmFormatReadable(layout.format));
  TBitmap dest(2, 1);
  ReadShmPixels(layout, words, dest);
  EXPECT_EQ(dest.ScanLine(0)[0], ToPixel(GetParam().expected));
  EXPECT_EQ(dest.ScanLine(0)[1], ToPixel(clWhite));
}

INSTANTIATE_TEST_SUITE_P(Formats, ShmPixelsOfFormat,
                         ::testing::Values(FormatCase{"XRGB8888", WL_SHM_FORMAT_XRGB8888, ColorOfChannels(0x11, 0x22, 0x33)},
                                           FormatCase{"ARGB8888", WL_SHM_FORMAT_ARGB8888, ColorOfChannels(0x11, 0x22, 0x33)},
                                           FormatCase{"XBGR8888", WL_SHM_FORMAT_XBGR8888, ColorOfChannels(0x33, 0x22, 0x11)},
                                           FormatCase{"ABGR8888", WL_SHM_FORMAT_ABGR8888, ColorOfChannels(0x33, 0x22, 0x11)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShmPixels, RowsStoredBottomUpComeOutTopDownPastEachRowsPadding) {
  // Two pixels a row, then a padding word that must never be read.
  const std::uint32_t words[] = {0x000001, 0x000002, 0xDEAD, 0x000003, 0x000004, 0xDEAD, 0x000005, 0x000006, 0xDEAD};
  // The stride of 12 bytes is three words for two pixels, so a reader that took the width for the
  // stride would run into 0xDEAD. XBGR8888 keeps red in the low byte, as TColor does, so each word
  // is its own expected colour.
  for (const bool y_invert : {false, true}) {
    SCOPED_TRACE(y_invert ? "bottom up" : "top down");
    TBitmap dest(2, 3);
    ReadShmPixels({WL_SHM_FORMAT_XBGR8888, 2, 3, 12, y_invert}, words, dest);
    // The stored words count up from 1, two a row. Bottom up, the top left pixel comes from stored
    // row 2: 2 * 2 + 0 + 1 = 5; top down it is 1.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(dest.ScanLine(y)[x], ToPixel(static_cast<TColor>(2 * (y_invert ? 2 - y : y) + x + 1)))
            << x << "," << y;
  }
}

TEST(ShmPixels, FormatsOfOtherLayoutsAreRefusedByName) {
  EXPECT_FALSE(ShmFormatReadable(WL_SHM_FORMAT_RGB565));
  EXPECT_FALSE(ShmFormatReadable(WL_SHM_FORMAT_XRGB2101010));
  // The number is the four letters with the first in the low byte: 0x52 is R, 0x47 is G, 0x31 is
  // 1, 0x36 is 6.
  EXPECT_EQ(ShmFormatName(WL_SHM_FORMAT_RGB565), "RG16 (0x36314752)");
  EXPECT_EQ(ShmFormatName(WL_SHM_FORMAT_XRGB8888), "XRGB8888");
}

// --- The protocol --------------------------------------------------------------------------

// How the compositor answers a capture.
enum class Answer {
  Frame,          // XRGB8888, rows top down
  FrameBottomUp,  // the same rows stored bottom up, with the y_invert flag
  Failure,        // failed at once
  Silence,        // nothing, ever
  Rgb565,         // a buffer of a format not read here
};

// Small enough for OutputColor to stay within a byte per channel: red reaches 40 * 3 + 10 = 130
// and green 60 * 3 + 20 = 200. Each pixel has a colour of its own, so a swapped row or column
// shows.
constexpr int kWidth = 4, kHeight = 4;

// The colour of the output at x, y.
TColor OutputColor(int x, int y) { return ColorOfChannels(40 * x + 10, 60 * y + 20, 0x5A); }

// A Wayland server on a socket in a private runtime folder with shared memory, one output of
// kWidth x kHeight and (if asked) a screencopy manager, served from a thread of its own.
class FakeCompositor {
 public:
  FakeCompositor(const std::string& runtime_dir, bool offers_screencopy) : display_(wl_display_create()) {
    // Set before the socket is added, because libwayland puts the socket in this folder. The
    // variable holds for the whole process, so the ScreencopyCapture made later in the test looks
    // in the same place.
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    listening_ = display_ && wl_display_add_socket(display_, "wayland-screencopy") == 0 &&
                 wl_display_init_shm(display_) == 0;
    wl_global_create(display_, &wl_output_interface, 1, nullptr, BindOutput);
    // The this given here travels as user data through BindManager to each frame, which is how the
    // static handlers find the answer to give.
    if (offers_screencopy) wl_global_create(display_, &zwlr_screencopy_manager_v1_interface, 1, this, BindManager);
    // Started last, once the socket and the globals exist. From here until the join in the
    // destructor only this thread touches the display; the test's thread reaches the handlers
    // through the atomics alone.
    serving_ = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(display_);
      while (!stop_) {
        // Waits at most 10 ms for a request, so that a set stop_ is noticed even when no client
        // sends anything.
        wl_event_loop_dispatch(loop, 10);
        // Events posted by the handlers sit in a buffer until they are flushed; without this the
        // client would go on waiting.
        wl_display_flush_clients(display_);
      }
    });
  }
  ~FakeCompositor() {
    stop_ = true;
    // The loop uses the display until it returns, so the join has to come before the display is
    // destroyed.
    serving_.join();
    wl_display_destroy(display_);
  }

  bool Listening() const { return listening_; }
  void AnswerWith(Answer answer) { answer_ = answer; }
  int Captures() const { return captures_; }

 private:
  // libwayland calls a request's handler by its position in such a table, so the order of the
  // members must follow the order of the requests in the protocol.
  struct ManagerRequests {
    void (*capture_output)(wl_client*, wl_resource*, std::uint32_t frame, std::int32_t overlay_cursor,
                           wl_resource* output);
  };
  struct FrameRequests {
    void (*copy)(wl_client*, wl_resource*, wl_resource* buffer);
    void (*destroy)(wl_client*, wl_resource*);
  };

  static void BindOutput(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    // Sends no geometry or mode: here a client learns the output's size from the frame's buffer
    // event.
    wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  }

  static void BindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* manager = wl_resource_create(client, &zwlr_screencopy_manager_v1_interface, static_cast<int>(version), id);
    // Static because libwayland keeps the pointer, not a copy, for as long as the resource lives.
    static const ManagerRequests kRequests{CaptureOutput};
    wl_resource_set_implementation(manager, &kRequests, data, nullptr);
  }

  static void CaptureOutput(wl_client* client, wl_resource* manager, std::uint32_t id, std::int32_t, wl_resource*) {
    auto& self = *static_cast<FakeCompositor*>(wl_resource_get_user_data(manager));
    // Counted before the answer is chosen, so a capture met with silence counts too.
    ++self.captures_;
    wl_resource* frame =
        wl_resource_create(client, &zwlr_screencopy_frame_v1_interface, wl_resource_get_version(manager), id);
    static const FrameRequests kRequests{Copy, [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }};
    wl_resource_set_implementation(frame, &kRequests, &self, nullptr);
    // First half of the exchange: the buffer event tells the client what memory to bring, and the
    // client's copy request then runs Copy. After Failure or Silence no buffer has been offered.
    switch (self.answer_.load()) {
      case Answer::Failure: wl_resource_post_event(frame, kFailedEvent); break;
      case Answer::Silence: break;
      // Two bytes a pixel, hence a stride of 8 for the four pixels of a row.
      case Answer::Rgb565: wl_resource_post_event(frame, kBufferEvent, WL_SHM_FORMAT_RGB565, kWidth, kHeight, 2 * kWidth); break;
      case Answer::Frame:
      case Answer::FrameBottomUp:
        // Both frame answers look the same at this point; the row order is told only after the
        // copy, by the flags event.
        wl_resource_post_event(frame, kBufferEvent, WL_SHM_FORMAT_XRGB8888, kWidth, kHeight, 4 * kWidth);
        break;
    }
  }

  static void Copy(wl_client*, wl_resource* frame, wl_resource* buffer) {
    const bool bottom_up = static_cast<FakeCompositor*>(wl_resource_get_user_data(frame))->answer_ == Answer::FrameBottomUp;
    wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
    // wl_shm_buffer_get gives null for a buffer that is not shared memory; that, or a wrong size,
    // ends the frame as failed before any pixel is written.
    if (!shm || wl_shm_buffer_get_width(shm) != kWidth || wl_shm_buffer_get_height(shm) != kHeight) {
      wl_resource_post_event(frame, kFailedEvent);
      return;
    }
    // The memory belongs to the client, which could shrink its file meanwhile; between begin and
    // end libwayland catches the fault that would otherwise kill the process.
    wl_shm_buffer_begin_access(shm);
    auto* rows = static_cast<unsigned char*>(wl_shm_buffer_get_data(shm));
    for (int y = 0; y < kHeight; ++y) {
      // Bottom up, the output's row 0 goes to stored row 3 and row 3 to stored row 0. The step is
      // the stride of the client's buffer.
      auto* row = reinterpret_cast<std::uint32_t*>(rows + (bottom_up ? kHeight - 1 - y : y) * wl_shm_buffer_get_stride(shm));
      for (int x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | ColorToRgb(OutputColor(x, y));
    }
    wl_shm_buffer_end_access(shm);
    // The flags go out before ready, since ready tells the client that the frame is complete.
    wl_resource_post_event(frame, kFlagsEvent, bottom_up ? kYInvert : 0u);
    wl_resource_post_event(frame, kReadyEvent, 0u, 1u, 0u);
  }

  wl_display* display_;
  bool listening_ = false;
  // Atomic, as are the next two: the test's thread and the serving thread both use them.
  std::atomic<Answer> answer_{Answer::Frame};
  std::atomic<int> captures_{0};
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

class Screencopy : public ::testing::Test {
 protected:
  // The compositor's constructor changed the environment of the whole process; later tests must
  // not inherit a folder that goes away with this fixture.
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // The message of the capture's failure, "" when it succeeded.
  static std::string FailureOf(ScreencopyCapture& capture, TBitmap& dest) {
    // Only std::runtime_error counts as a refusal; an exception of another type passes through and
    // fails the test.
    try {
      capture.Capture(dest);
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "";
  }

  static void ExpectOutputPicture(const TBitmap& dest) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) EXPECT_EQ(dest.ScanLine(y)[x], ToPixel(OutputColor(x, y))) << x << "," << y;
  }

  TempDir runtime;
};

TEST_F(Screencopy, EveryPixelOfTheOutputArrivesTopDownAsStoredEitherWay) {
  FakeCompositor compositor(runtime.Path(), true);
  ASSERT_TRUE(compositor.Listening());
  ScreencopyCapture capture("wayland-screencopy");
  // One capture object takes all three, and the closing top-down frame would come out upside down
  // if the flag of the frame before it were kept.
  for (const Answer answer : {Answer::Frame, Answer::FrameBottomUp, Answer::Frame}) {
    SCOPED_TRACE(answer == Answer::Frame ? "top down" : "bottom up");
    compositor.AnswerWith(answer);
    TBitmap dest(kWidth, kHeight);
    ASSERT_EQ(FailureOf(capture, dest), "");
    ExpectOutputPicture(dest);
  }
}

// sway's XWayland screen has half the output's pixels each way at scale 2.
TEST_F(Screencopy, AScreenHalfTheOutputsSizeGetsTheMeanOfEachSquare) {
  FakeCompositor compositor(runtime.Path(), true);
  ASSERT_TRUE(compositor.Listening());
  ScreencopyCapture capture("wayland-screencopy");
  TBitmap dest(kWidth / 2, kHeight / 2);
  ASSERT_EQ(FailureOf(capture, dest), "");
  // Red in the left column is the mean of 10 and 50, so 30, and in the right one that of 90 and
  // 130, so 110 = 80 * 1 + 30. Green likewise gives 50 and 170.
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x)
      EXPECT_EQ(dest.ScanLine(y)[x], ToPixel(ColorOfChannels(80 * x + 30, 120 * y + 50, 0x5A))) << x << "," << y;
}

// At a fractional scale (1.5) the overlay's screen has 4/3 of the output's pixels each way.
TEST_F(Screencopy, AScreenOfAnotherRatioGetsTheOutputInterpolated) {
  FakeCompositor compositor(runtime.Path(), true);
  ASSERT_TRUE(compositor.Listening());
  ScreencopyCapture capture("wayland-screencopy");
  TBitmap dest(6, 6);
  ASSERT_EQ(FailureOf(capture, dest), "");
  // The output's red and green grow evenly across and down, so that interpolating between the
  // nearest pixels keeps them on the same line, up to the edge pixels' centres.
  const auto on_line = [](int i, int base, int step) {
    // The centre of screen pixel i in output pixels. For i = 2 it is 2.5 * 4 / 6 - 0.5 = 1.17, so
    // red is about 56.7; for i = 0 it is -0.17, which the clamp moves to the first pixel's centre,
    // red 10.
    const double u = std::clamp((i + 0.5) * kWidth / 6 - 0.5, 0.0, double(kWidth - 1));
    return base + step * u;
  };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const TColor got = ToColor(dest.ScanLine(y)[x]);
      EXPECT_NEAR(got & 0xFF, on_line(x, 10, 40), 1.0) << x << "," << y;
      EXPECT_NEAR(got >> 8 & 0xFF, on_line(y, 20, 60), 1.0) << x << "," << y;
      // Blue is the same everywhere, so interpolation must leave it exact, while red and green may
      // be one off through rounding.
      EXPECT_EQ(got >> 16, 0x5Au) << x << "," << y;
    }
}

TEST(FrameReduction, EachChannelIsItsSquaresMeanRoundedToNearest) {
  // One square of 2 x 2: red 0, 0, 0, 3 (mean 0.75), green 1, 1, 0, 0 (0.5), blue 255 everywhere.
  TBitmap frame(2, 2);
  const TColor pixels[4] = {ColorOfChannels(0, 1, 255), ColorOfChannels(0, 1, 255), ColorOfChannels(0, 0, 255),
                            ColorOfChannels(3, 0, 255)};
  for (int i = 0; i < 4; ++i) frame.ScanLine(i / 2)[i % 2] = ToPixel(pixels[i]);
  TBitmap dest(1, 1);
  ReduceByWholeFactor(frame, 2, dest);
  // A mean of 0.5 goes up to 1, and the four blues, 1020 together, must not overflow a byte on the
  // way.
  EXPECT_EQ(dest.ScanLine(0)[0], ToPixel(ColorOfChannels(1, 1, 255)));
}

TEST(FrameReduction, TheFactorIsWholeAndTheSameBothWays) {
  // The result is how many frame pixels make one screen pixel each way, and 0 stands for no such
  // number.
  EXPECT_EQ(WholeFactor(1280, 800, 1280, 800), 1);
  EXPECT_EQ(WholeFactor(1280, 800, 640, 400), 2);
  EXPECT_EQ(WholeFactor(3840, 2160, 1280, 720), 3);
  EXPECT_EQ(WholeFactor(1280, 800, 853, 533), 0);   // scale 1.5: no whole factor
  EXPECT_EQ(WholeFactor(1280, 800, 640, 800), 0);   // halved one way only
  EXPECT_EQ(WholeFactor(640, 400, 1280, 800), 0);   // a frame smaller than the screen
  EXPECT_EQ(WholeFactor(1280, 800, 0, 0), 0);
}

TEST(FrameReduction, OnePictureAtTwoSizesHasOneRatioWithinAPixel) {
  // 1280 and 800 times 4/3 are 1706.67 and 1066.67, so cutting off the fractions must still count
  // as one ratio.
  EXPECT_TRUE(SameScaleBothWays(1280, 800, 1706, 1066));  // the overlay at scale 1.5
  EXPECT_TRUE(SameScaleBothWays(1280, 800, 853, 533));    // XWayland at scale 1.5
  EXPECT_TRUE(SameScaleBothWays(1280, 800, 2048, 1280));  // the overlay at scale 1.25
  EXPECT_FALSE(SameScaleBothWays(1280, 800, 1280, 1024));
  // A width of 1710 calls for a height of 1068.75, nearly three rows away from 1066.
  EXPECT_FALSE(SameScaleBothWays(1280, 800, 1710, 1066));
  EXPECT_FALSE(SameScaleBothWays(1280, 800, 0, 0));
}

TEST_F(Screencopy, ACaptureAfterAFailureConnectsAnewAndSucceeds) {
  FakeCompositor compositor(runtime.Path(), true);
  ASSERT_TRUE(compositor.Listening());
  // The same object serves both captures, so a failed one must leave it usable.
  ScreencopyCapture capture("wayland-screencopy");
  compositor.AnswerWith(Answer::Failure);
  TBitmap dest(kWidth, kHeight);
  EXPECT_NE(FailureOf(capture, dest).find("the compositor refused to copy its output"), std::string::npos);
  compositor.AnswerWith(Answer::Frame);
  ASSERT_EQ(FailureOf(capture, dest), "");
  ExpectOutputPicture(dest);
}

TEST_F(Screencopy, ACompositorThatNeverSendsTheFrameEndsTheCaptureAtTheDeadline) {
  FakeCompositor compositor(runtime.Path(), true);
  ASSERT_TRUE(compositor.Listening());
  compositor.AnswerWith(Answer::Silence);
  // The short deadline keeps the test quick; the 2 s allowed below leave room for a slow machine.
  ScreencopyCapture capture("wayland-screencopy", 200ms);
  TBitmap dest(kWidth, kHeight);
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = FailureOf(capture, dest);
  EXPECT_NE(failure.find("sent no buffer for the frame in time"), std::string::npos) << failure;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // The request did arrive, and was not sent again after the silence.
  EXPECT_EQ(compositor.Captures(), 1);
}

struct RefusalCase {
  const char* name;
  bool offers_screencopy;
  Answer answer;
  int width, height;  // of the screen
  const char* said;   // part of the message
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Joins the parameter to the Screencopy fixture, so that its folder, clean-up and FailureOf serve
// here as well.
class ScreencopyRefusal : public Screencopy, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ScreencopyRefusal, IsAnErrorThatSaysWhy) {
  const RefusalCase& c = GetParam();
  FakeCompositor compositor(runtime.Path(), c.offers_screencopy);
  ASSERT_TRUE(compositor.Listening());
  compositor.AnswerWith(c.answer);
  ScreencopyCapture capture("wayland-screencopy");
  TBitmap dest(c.width, c.height);
  const std::string failure = FailureOf(capture, dest);
  // rfind from position 0 can match only at the start, so this checks the message's prefix.
  EXPECT_EQ(failure.rfind("Screen capture through the compositor's screencopy: ", 0), 0u) << failure;
  EXPECT_NE(failure.find(c.said), std::string::npos) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreencopyRefusal,
    ::testing::Values(
        RefusalCase{"NoManager", false, Answer::Frame, kWidth, kHeight, "offers no zwlr_screencopy_manager_v1"},
        RefusalCase{"FormatNotRead", true, Answer::Rgb565, kWidth, kHeight, "only in RG16 (0x36314752)"},
        // One pixel more one way is within the rounding of a ratio: two are not.
        RefusalCase{"ScreenOfAnotherSize", true, Answer::Frame, kWidth + 2, kHeight,
                    "its first output is 4 x 4, the screen 6 x 4"},
        RefusalCase{"ScreenOfAnotherShape", true, Answer::Frame, 2 * kWidth, kHeight,
                    "its first output is 4 x 4, the screen 8 x 4"},
        RefusalCase{"ScreenHalvedOneWayOnly", true, Answer::Frame, kWidth / 2, kHeight,
                    "its first output is 4 x 4, the screen 2 x 4"},
        RefusalCase{"CopyFailed", true, Answer::Failure, kWidth, kHeight, "refused to copy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screencopy, NoCompositorAtTheSocketIsAnErrorNamingIt) {
  // No FakeCompositor runs here to set the variable, so the test points it at its own folder,
  // where nothing listens.
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  ScreencopyCapture capture("wayland-nobody");
  TBitmap dest(kWidth, kHeight);
  EXPECT_NE(FailureOf(capture, dest).find("no compositor answers at wayland-nobody"), std::string::npos);
}

}  // namespace
