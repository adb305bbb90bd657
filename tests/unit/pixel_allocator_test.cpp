#include "raster/pixel_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

struct BlockCase {
  const char* name;
  std::size_t bytes;
};

class FreshLargeBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(FreshLargeBlock, ComesZeroedAndWritableToItsLastByte) {
  // Sizes below and above the one whose pages two threads fault in, none a whole number of
  // huge pages: the faulting in must leave every byte as the system gave it, to the end.
  const std::size_t bytes = GetParam().bytes;
  // The first block may be the one kept from an earlier surface of this size; the second is
  // fresh from the system.
  void* kept = pixel_storage::TakeLarge(bytes);
  auto* p = static_cast<std::uint8_t*>(pixel_storage::TakeLarge(bytes));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(static_cast<void*>(p), kept);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % pixel_storage::kLargeBlock, 0u);
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < bytes; i += 4096) nonzero += p[i] != 0;
  nonzero += p[bytes - 1] != 0;
  EXPECT_EQ(nonzero, 0u);
  std::memset(p, 0xA5, bytes);
  EXPECT_EQ(p[bytes - 1], 0xA5);
  pixel_storage::GiveBackLarge(p, bytes);
  pixel_storage::GiveBackLarge(kept, bytes);
}

INSTANTIATE_TEST_SUITE_P(PixelStorage, FreshLargeBlock,
                         ::testing::Values(BlockCase{"ScreenOf1920x1080", std::size_t{1920} * 1080 * 4},
                                           BlockCase{"ScreenOf3840x2160", std::size_t{3840} * 2160 * 4},
                                           BlockCase{"OddSizeAboveTwoThreads", (std::size_t{13} << 20) + 4093}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

}  // namespace
