#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdint>
#include <vector>

#include "platform/x11/x11_shm_backing_warmup.h"
#include "x_helpers.h"

namespace {

TEST(BackingWarmup, PredictedSegmentIdIsTheOneLibxcbHandsOutNext) {
  // The whole server-side warm-up rests on naming the store's segment right.
  Xvfb server(320, 240);
  XcbConnection c = Connect(server);
  for (int i = 0; i < 5; ++i) {
    const std::uint32_t now = xcb_generate_id(c.get());
    EXPECT_EQ(X11NextGeneratedId(c.get(), now), xcb_generate_id(c.get()));
  }
}

// A segment of `bytes` filled with a pattern, attached by its own client (as Qt's store is).
struct Segment {
  Segment(xcb_connection_t* c, std::size_t bytes) : bytes(bytes) {
    const int fd = memfd_create("warmup-test", MFD_CLOEXEC);
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
    data = static_cast<std::uint8_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    id = xcb_generate_id(c);
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_fd_checked(c, id, fd, 0)));
    EXPECT_FALSE(error);
  }
  ~Segment() { munmap(data, bytes); }
  bool Unchanged() const {
    for (std::size_t i = 0; i < bytes; ++i)
      if (data[i] != static_cast<std::uint8_t>(i * 7 + 3)) return false;
    return true;
  }
  std::size_t bytes;
  std::uint8_t* data = nullptr;
  xcb_shm_seg_t id = 0;
};

struct WarmupCase {
  const char* name;
  int segment_rows;  // rows of the image the segment holds; 0: the id names no segment
  bool started;
};

class ServerWarmup : public ::testing::TestWithParam<WarmupCase> {};

TEST_P(ServerWarmup, ReadsOnlyASegmentThatHoldsTheWholeImageAndNeverWritesIt) {
  constexpr int kWidth = 300, kHeight = 200;
  Xvfb server(320, 240);
  XcbConnection owner = Connect(server);
  const xcb_window_t window = MapWindow(owner.get(), 0, 0, kWidth, kHeight, clWhite);
  const WarmupCase& test = GetParam();
  Segment segment(owner.get(), std::size_t{4} * kWidth * std::max(test.segment_rows, 1));
  const xcb_shm_seg_t named = test.segment_rows > 0 ? segment.id : window;

  X11ServerWarmup warmup(server.Display().c_str());
  EXPECT_EQ(warmup.Start({named, kWidth, kHeight, window}), test.started);
  warmup.Sync();
  EXPECT_TRUE(segment.Unchanged());
  // The owner's connection never hears of the reads.
  Sync(owner.get());
  EXPECT_EQ(xcb_connection_has_error(owner.get()), 0);
  EXPECT_TRUE(DrainEvents(owner.get()).empty());
}

INSTANTIATE_TEST_SUITE_P(BackingWarmup, ServerWarmup,
                         ::testing::Values(WarmupCase{"WholeImage", 200, true},
                                           WarmupCase{"SegmentShortOfTheLastRow", 199, false},
                                           WarmupCase{"IdOfAWindowNotASegment", 0, false}),
                         [](const ::testing::TestParamInfo<WarmupCase>& info) { return info.param.name; });

TEST(BackingWarmup, PageWarmupLeavesEveryByteAsItWas) {
  // Not a whole number of pages, and starting inside one: the ends must stay untouched too.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<std::uint8_t> memory(page * 5);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 13 + 1);
  const std::vector<std::uint8_t> before = memory;
  {
    PageWarmup warmup(memory.data() + 100, page * 3 + 17);
    warmup.Wait();
  }
  EXPECT_EQ(memory, before);
}

}  // namespace
