#include "platform/wayland/wayland_key_shape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr TPixel kKey = ToPixel(KeyColor);
constexpr TPixel kInk = ToPixel(clRed);

// A picture of the key colour with ink where the test puts it.
struct Picture {
  int width, height;
  std::vector<TPixel> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, kKey) {}
  void Ink(int x, int y) { pixels[std::size_t(y) * width + x] = kInk; }
  // Every other pixel of the rectangle, as a half-tone pen leaves it.
  void HalfTone(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left + (y & 1); x < right; x += 2) Ink(x, y);
  }
  bool IsInk(int x, int y) const { return pixels[std::size_t(y) * width + x] != kKey; }
  PixelBufferSource Source() const { return PixelBufferSource(pixels.data(), width, height, width); }
};

// What the shape asked of the surface, in order.
struct Surface {
  std::vector<std::optional<std::vector<ShapeRect>>> regions;  // nullopt: the whole surface
  std::vector<bool> keyboard;
  WaylandKeyShape::Surface Hooks() {
    return {[this](const std::vector<ShapeRect>* rects) {
              regions.push_back(rects ? std::optional(*rects) : std::nullopt);
            },
            [this](bool take) { keyboard.push_back(take); }};
  }
};

bool Contains(const std::vector<ShapeRect>& region, int x, int y) {
  for (const ShapeRect& r : region)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

// The first ink pixel outside the region, as "x,y"; "" when the region holds all the ink.
std::string InkOutside(const Picture& p, const std::vector<ShapeRect>& region) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.IsInk(x, y) && !Contains(region, x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// A shape on a surface that records what it is asked.
class WaylandKeyShapeOn : public ::testing::Test {
 protected:
  Surface surface;
  WaylandKeyShape shape{surface.Hooks()};
};

TEST_F(WaylandKeyShapeOn, ClicksPassExactlyBesideInkWithinTheBudget) {
  Picture p(40, 30);
  for (int x = 5; x < 20; ++x) p.Ink(x, 10);
  p.HalfTone(25, 4, 35, 14);  // 50 dots
  shape.SetAll(p.Source(), kKey);
  ASSERT_EQ(surface.regions.size(), 1u);
  ASSERT_TRUE(surface.regions[0].has_value());
  EXPECT_EQ(*surface.regions[0], NonKeyRectangles(p.Source(), kKey));
  // Browse mode's shape leaves the keyboard to the windows beneath.
  EXPECT_EQ(surface.keyboard, std::vector<bool>{false});
}

TEST_F(WaylandKeyShapeOn, HalfToneBeyondTheBudgetIsCoarsenedAndKeepsEveryDotClickable) {
  Picture p(400, 120);
  p.HalfTone(0, 0, 400, 120);  // 24,000 dots, one rectangle each
  ASSERT_GT(NonKeyRectangles(p.Source(), kKey).size(), WaylandKeyShape::kInputBudget);
  shape.SetAll(p.Source(), kKey);
  ASSERT_EQ(surface.regions.size(), 1u);
  ASSERT_TRUE(surface.regions[0].has_value());
  const std::vector<ShapeRect>& region = *surface.regions[0];
  EXPECT_LE(region.size(), WaylandKeyShape::kInputBudget);
  EXPECT_EQ(InkOutside(p, region), "");
}

TEST_F(WaylandKeyShapeOn, AnUpdateSendsOnlyWhenTheSeeThroughPixelsChange) {
  Picture p(60, 40);
  p.Ink(10, 10);
  shape.SetAll(p.Source(), kKey);
  // The same pixels: nothing to send.
  shape.Update(p.Source(), kKey, TRect{0, 0, 60, 40});
  EXPECT_EQ(surface.regions.size(), 1u);
  // New ink in the area: the whole region again, with the old ink and the new.
  p.Ink(50, 30);
  shape.Update(p.Source(), kKey, TRect{40, 20, 60, 40});
  ASSERT_EQ(surface.regions.size(), 2u);
  ASSERT_TRUE(surface.regions[1].has_value());
  EXPECT_EQ(InkOutside(p, *surface.regions[1]), "");
  EXPECT_FALSE(Contains(*surface.regions[1], 30, 20)) << "a key pixel takes the click";
}

TEST_F(WaylandKeyShapeOn, ClearingGivesTheWholeSurfaceTheClicksAndTheKeyboard) {
  Picture p(20, 20);
  p.Ink(3, 3);
  shape.SetAll(p.Source(), kKey);
  shape.Clear();
  ASSERT_EQ(surface.regions.size(), 2u);
  EXPECT_FALSE(surface.regions[1].has_value());
  EXPECT_EQ(surface.keyboard, (std::vector<bool>{false, true}));
  // After a clear the next update sends the whole region, even of pixels as they were.
  shape.Update(p.Source(), kKey, TRect{0, 0, 20, 20});
  ASSERT_EQ(surface.regions.size(), 3u);
  ASSERT_TRUE(surface.regions[2].has_value());
  EXPECT_EQ(*surface.regions[2], NonKeyRectangles(p.Source(), kKey));
}

}  // namespace
