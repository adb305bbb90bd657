#include "platform/colorkey_region.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr TPixel kRgbMask = 0x00FFFFFFu;
constexpr std::int32_t kCoordLimit = 32767;  // region coordinates are signed 16-bit

struct Run {
  std::int32_t left, right;
  friend bool operator==(const Run&, const Run&) = default;
};

// Runs of non-key pixels of one row; x is the column of row[0].
void FindRuns(const TPixel* row, std::int32_t x, std::int32_t width, TPixel key, std::vector<Run>& runs) {
  runs.clear();
  key &= kRgbMask;
  std::int32_t i = 0;
  while (i < width) {
    while (i < width && (row[i] & kRgbMask) == key) ++i;
    if (i == width) break;
    const std::int32_t start = i;
    while (i < width && (row[i] & kRgbMask) != key) ++i;
    runs.push_back({x + start, x + i});
  }
}

void EmitBand(const std::vector<Run>& runs, std::int32_t top, std::int32_t bottom, std::vector<ShapeRect>& out) {
  for (const Run& r : runs) {
    out.push_back({static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(top),
                   static_cast<std::uint16_t>(r.right - r.left), static_cast<std::uint16_t>(bottom - top)});
  }
}

}  // namespace

std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key, TRect area) {
  std::vector<ShapeRect> out;
  const std::int32_t left = std::max(area.Left, 0);
  const std::int32_t top = std::max(area.Top, 0);
  const std::int32_t right = std::min({area.Right, static_cast<std::int32_t>(src.Width()), kCoordLimit});
  const std::int32_t bottom = std::min({area.Bottom, static_cast<std::int32_t>(src.Height()), kCoordLimit});
  if (right <= left || bottom <= top) return out;

  std::vector<TPixel> row(static_cast<std::size_t>(right - left));
  std::vector<Run> band, current;
  std::int32_t band_top = top;
  for (std::int32_t y = top; y < bottom; ++y) {
    src.ReadRow(y, left, right, row.data());
    FindRuns(row.data(), left, right - left, key, current);
    if (y > top && current == band) continue;  // the band grows one row taller
    EmitBand(band, band_top, y, out);
    std::swap(band, current);
    band_top = y;
  }
  EmitBand(band, band_top, bottom, out);
  return out;
}

std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key) {
  return NonKeyRectangles(src, key, Rect(0, 0, src.Width(), src.Height()));
}

void KeyMaskMemory::Record(const KeyPixelSource& src, TPixel key) {
  width_ = src.Width();
  height_ = src.Height();
  key_ = key & kRgbMask;
  not_key_.assign(static_cast<std::size_t>(std::max(width_, 0)) * std::max(height_, 0), 0);
  RecordArea(src, Rect(0, 0, width_, height_));
  known_ = true;
}

bool KeyMaskMemory::RecordChanges(const KeyPixelSource& src, TPixel key, TRect area) {
  if (!known_ || src.Width() != width_ || src.Height() != height_ || (key & kRgbMask) != key_) {
    Record(src, key);
    return true;
  }
  return RecordArea(src, area);
}

void KeyMaskMemory::Forget() { known_ = false; }

bool KeyMaskMemory::RecordArea(const KeyPixelSource& src, TRect area) {
  const std::int32_t left = std::max(area.Left, 0), top = std::max(area.Top, 0);
  const std::int32_t right = std::min(area.Right, width_), bottom = std::min(area.Bottom, height_);
  if (right <= left || bottom <= top) return false;
  std::vector<TPixel> row(static_cast<std::size_t>(right - left));
  bool changed = false;
  for (std::int32_t y = top; y < bottom; ++y) {
    src.ReadRow(y, left, right, row.data());
    std::uint8_t* flags = not_key_.data() + static_cast<std::size_t>(y) * width_ + left;
    for (std::int32_t i = 0; i < right - left; ++i) {
      const std::uint8_t not_key = (row[i] & kRgbMask) != key_;
      changed |= flags[i] != not_key;
      flags[i] = not_key;
    }
  }
  return changed;
}

void PixelBufferSource::ReadRow(int y, int x0, int x1, TPixel* out) const {
  std::memcpy(out, pixels_ + static_cast<std::size_t>(y) * pitch_ + x0, sizeof(TPixel) * (x1 - x0));
}
