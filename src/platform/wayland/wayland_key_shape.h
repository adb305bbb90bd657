#pragma once
// See-through and click-through on a layer surface: key pixels are painted clear (the buffer's
// alpha shows what lies beneath at no cost), and the surface's input region is the other pixels,
// so that clicks on key pixels reach the windows beneath. Browse mode, where the shape is in
// force, leaves the keyboard to those windows; without a shape the surface takes it.
//
// The region is coarsened to at most kInputBudget rectangles: the compositor's cost of an input
// region grows with the square of its rectangles (sway 1.7: 15 ms at 2,000, 81 ms at 10,000,
// 6.3 s at 85,000), and half-tone ink is one rectangle per dot. Beyond the budget, gaps between
// dots of the ink's rows are closed (CoverWithin): a click there lands on the ink, not beneath.
#include <functional>
#include <vector>

#include "platform/colorkey_region.h"
#include "platform/qt/key_shape.h"

class WaylandKeyShape : public KeyShape {
 public:
  static constexpr std::size_t kInputBudget = 2000;

  // What the shape changes on the surface.
  struct Surface {
    // The input region: the rectangles, or the whole surface for nullptr.
    std::function<void(const std::vector<ShapeRect>* rects)> setInputRegion;
    // Whether the surface takes the keyboard.
    std::function<void(bool take)> takeKeyboard;
  };
  explicit WaylandKeyShape(Surface surface) : surface_(std::move(surface)) {}

  void SetAll(const KeyPixelSource& src, TPixel key) override;
  // Nothing is sent when the area's see-through pixels, or the coarsened region, are as before.
  void Update(const KeyPixelSource& src, TPixel key, TRect area) override;
  void Clear() override;

 private:
  void Send(std::vector<ShapeRect> region);

  Surface surface_;
  KeyMaskMemory sent_;  // the see-through pixels of the region last sent
  std::vector<ShapeRect> region_;  // the region last sent
  bool region_known_ = false;
};
