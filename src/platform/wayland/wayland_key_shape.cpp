/*
 * Turns changes of the key pixels into input regions for the surface. sent_ filters out repaints
 * that leave those pixels as they were, and region_ those whose coarsened result is the same;
 * SetAll sends without either test.
 */
#include "platform/wayland/wayland_key_shape.h"

#include <algorithm>

void WaylandKeyShape::Send(std::vector<ShapeRect> region) {
  region_ = std::move(region);
  region_known_ = true;
  surface_.setInputRegion(&region_);
}

void WaylandKeyShape::SetAll(const KeyPixelSource& src, TPixel key) {
  Send(CoverWithin(sent_.RecordAll(src, key), kInputBudget));
  surface_.takeKeyboard(false);
}

void WaylandKeyShape::Update(const KeyPixelSource& src, TPixel key, TRect area) {
  area.Left = std::max(area.Left, 0);
  area.Top = std::max(area.Top, 0);
  area.Right = std::min({area.Right, src.Width(), 32767});
  area.Bottom = std::min({area.Bottom, src.Height(), 32767});
  if (area.IsEmpty() || !sent_.RecordChanges(src, key, area)) return;
  // A region is set whole: the coarsening depends on all of it.
  std::vector<ShapeRect> region = CoverWithin(sent_.Rectangles(), kInputBudget);
  if (region_known_ && region == region_) return;
  Send(std::move(region));
}

void WaylandKeyShape::Clear() {
  sent_.Forget();
  // Makes the comparison in Update fail, since the surface no longer has region_ in force.
  region_known_ = false;
  surface_.setInputRegion(nullptr);
  surface_.takeKeyboard(true);
}
