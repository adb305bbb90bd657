/*
 * Checks that a colour with red in its low byte converts to 0xRRGGBB order and back, with anything
 * above the low 24 bits dropped.
 */
#include <gtest/gtest.h>

#include "raster/color.h"

namespace {

struct ChannelCase {
  TColor color;
  std::uint32_t rgb;  // the same colour as Qt and the X server write it
};

class ChannelOrder : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelOrder, RedAndBlueTradePlacesBothWays) {
  EXPECT_EQ(ColorToRgb(GetParam().color), GetParam().rgb);
  EXPECT_EQ(RgbToColor(GetParam().rgb), GetParam().color);
}

// Lime reads the same in both orders, so it would pass without a swap; 0x123456 has three
// different bytes and exposes any misplaced channel.
INSTANTIATE_TEST_SUITE_P(Colors, ChannelOrder,
                         ::testing::Values(ChannelCase{clRed, 0xFF0000}, ChannelCase{clLime, 0x00FF00},
                                           ChannelCase{clBlue, 0x0000FF}, ChannelCase{0x123456, 0x563412},
                                           ChannelCase{clMedGray, 0xA0A0A4}));

TEST(ChannelOrder, AnAlphaByteDoesNotLeakIntoTheColour) {
  EXPECT_EQ(ColorToRgb(ToPixel(0x123456)), 0x563412u);
  // The top byte 0x80 is discarded and only 0x563412 is swapped.
  EXPECT_EQ(RgbToColor(0x80563412u), 0x123456u);
}

TEST(ChannelOrder, ChannelsFillRedGreenBlueFromTheLowByteUp) {
  EXPECT_EQ(ColorOfChannels(0x12, 0x34, 0x56), 0x563412u);
  EXPECT_EQ(ColorOfChannels(255, 0, 0), clRed);
  EXPECT_EQ(ColorOfChannels(0, 0, 255), clBlue);
}

}  // namespace
