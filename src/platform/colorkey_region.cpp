#include "platform/colorkey_region.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr TPixel kRgbMask = 0x00FFFFFFu;
constexpr std::int32_t kCoordLimit = 32767;  // region coordinates are signed 16-bit
constexpr std::int32_t kWordBits = 64;

// Bits a..b-1 of one word (0 <= a < b <= 64).
std::uint64_t BitSpan(std::int32_t a, std::int32_t b) {
  const std::uint64_t upto_b = b == kWordBits ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1;
  return upto_b & ~((std::uint64_t{1} << a) - 1);
}

// Sets (or clears) bits left..right-1 of a row of words.
void FillBits(std::uint64_t* row, std::int32_t left, std::int32_t right, bool set) {
  while (left < right) {
    const std::int32_t word = left / kWordBits, a = left % kWordBits;
    const std::int32_t b = std::min(kWordBits, a + (right - left));
    const std::uint64_t span = BitSpan(a, b);
    row[word] = set ? row[word] | span : row[word] & ~span;
    left += b - a;
  }
}

// Whether a pixel is the key: red, green and blue equal, alpha ignored.
bool IsKey(TPixel p, TPixel key) { return ((p ^ key) & kRgbMask) == 0; }

// Most of a row is one long run (the bare picture, or wide ink): runs are searched a block of
// pixels at a time, in a form the compiler turns into vector compares.
constexpr std::int32_t kBlock = 8;

// The first pixel at or after i that is not the key (width if none).
std::int32_t EndOfKeyRun(const TPixel* row, std::int32_t i, std::int32_t width, TPixel key) {
  for (; i + kBlock <= width; i += kBlock) {
    TPixel differs = 0;
    for (std::int32_t k = 0; k < kBlock; ++k) differs |= (row[i + k] ^ key) & kRgbMask;
    if (differs) break;
  }
  while (i < width && IsKey(row[i], key)) ++i;
  return i;
}

// The first pixel at or after i that is the key (width if none).
std::int32_t EndOfInkRun(const TPixel* row, std::int32_t i, std::int32_t width, TPixel key) {
  for (; i + kBlock <= width; i += kBlock) {
    bool any_key = false;
    for (std::int32_t k = 0; k < kBlock; ++k) any_key |= IsKey(row[i + k], key);
    if (any_key) break;
  }
  while (i < width && !IsKey(row[i], key)) ++i;
  return i;
}

void EmitBand(const auto& runs, std::int32_t top, std::int32_t bottom, std::vector<ShapeRect>& out) {
  for (const auto& r : runs) {
    out.push_back({static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(top),
                   static_cast<std::uint16_t>(r.right - r.left), static_cast<std::uint16_t>(bottom - top)});
  }
}

}  // namespace

template <class RowFn>
std::vector<ShapeRect> KeyMaskMemory::Scan(const KeyPixelSource& src, TPixel key, TRect area, RowFn&& on_row) {
  std::vector<ShapeRect> out;
  const std::int32_t left = std::max(area.Left, 0);
  const std::int32_t top = std::max(area.Top, 0);
  const std::int32_t right = std::min({area.Right, static_cast<std::int32_t>(src.Width()), kCoordLimit});
  const std::int32_t bottom = std::min({area.Bottom, static_cast<std::int32_t>(src.Height()), kCoordLimit});
  if (right <= left || bottom <= top) return out;

  key &= kRgbMask;
  std::vector<TPixel> row(static_cast<std::size_t>(right - left));
  std::vector<Run> band, current;
  std::int32_t band_top = top;
  for (std::int32_t y = top; y < bottom; ++y) {
    src.ReadRow(y, left, right, row.data());
    // The runs of non-key pixels of the row.
    current.clear();
    for (std::int32_t i = 0, width = right - left; i < width;) {
      i = EndOfKeyRun(row.data(), i, width, key);
      if (i == width) break;
      const std::int32_t start = i;
      i = EndOfInkRun(row.data(), i, width, key);
      current.push_back({left + start, left + i});
    }
    on_row(y, left, right, current);
    if (y > top && current == band) continue;  // the band grows one row taller
    EmitBand(band, band_top, y, out);
    std::swap(band, current);
    band_top = y;
  }
  EmitBand(band, band_top, bottom, out);
  return out;
}

std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key, TRect area) {
  return KeyMaskMemory::Scan(src, key, area, [](std::int32_t, std::int32_t, std::int32_t, const auto&) {});
}

std::vector<ShapeRect> NonKeyRectangles(const KeyPixelSource& src, TPixel key) {
  return NonKeyRectangles(src, key, Rect(0, 0, src.Width(), src.Height()));
}

namespace {

struct Span {
  std::int32_t left, right;
  friend bool operator==(const Span&, const Span&) = default;
};

// Bands written out, each merged into the one above when it follows it with the same runs.
class BandWriter {
 public:
  explicit BandWriter(std::vector<ShapeRect>& out) : out_(out) {}
  ~BandWriter() { Flush(); }
  void Add(std::vector<Span>&& runs, std::int32_t top, std::int32_t bottom) {
    if (bottom_ != top || runs != runs_) {
      Flush();
      runs_ = std::move(runs);
      top_ = top;
    }
    bottom_ = bottom;
  }

 private:
  void Flush() {
    for (const Span& s : runs_)
      out_.push_back({static_cast<std::int16_t>(s.left), static_cast<std::int16_t>(top_),
                      static_cast<std::uint16_t>(s.right - s.left), static_cast<std::uint16_t>(bottom_ - top_)});
    runs_.clear();
  }
  std::vector<ShapeRect>& out_;
  std::vector<Span> runs_;
  std::int32_t top_ = 0, bottom_ = 0;
};

// The runs sorted and joined where the gap between them is narrower than `gap`.
std::vector<Span> Joined(std::vector<Span>& runs, std::int32_t gap) {
  std::sort(runs.begin(), runs.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> joined;
  for (const Span& s : runs) {
    if (!joined.empty() && s.left - joined.back().right < gap) {
      joined.back().right = std::max(joined.back().right, s.right);
    } else {
      joined.push_back(s);
    }
  }
  return joined;
}

// `exact` with its short bands (fewer than `rows` rows: half-tone, slanted edges) taken together
// `rows` rows at a time where each follows the one before without a gap, and gaps narrower than
// `rows` closed within such a group; taller bands and the rows between bands stay as they are.
// Stops early (the result then unusable) once it holds more than `limit` rectangles.
std::vector<ShapeRect> CoarsenShortBands(const std::vector<ShapeRect>& exact, std::int32_t rows, std::size_t limit) {
  std::vector<ShapeRect> out;
  {
    BandWriter bands(out);
    std::vector<Span> group;
    std::size_t i = 0;
    while (i < exact.size() && out.size() <= limit) {
      const std::int32_t top = exact[i].y;
      std::int32_t bottom = top;
      group.clear();
      if (exact[i].height >= rows) {
        for (; i < exact.size() && exact[i].y == top; ++i) group.push_back({exact[i].x, exact[i].x + exact[i].width});
        bands.Add(std::move(group), top, top + exact[i - 1].height);
        continue;
      }
      while (i < exact.size() && exact[i].y == bottom && exact[i].height < rows && bottom - top < rows) {
        const std::int32_t y = exact[i].y;
        for (; i < exact.size() && exact[i].y == y; ++i) group.push_back({exact[i].x, exact[i].x + exact[i].width});
        bottom = y + exact[i - 1].height;
      }
      bands.Add(Joined(group, rows), top, bottom);
    }
  }
  return out;
}

// `exact` with all its rows taken together in aligned groups of `rows` rows and gaps narrower
// than `rows` closed: fewer rectangles than the number of groups. Stops early past `limit`.
std::vector<ShapeRect> CoarsenAll(const std::vector<ShapeRect>& exact, std::int32_t rows, std::size_t limit) {
  std::vector<ShapeRect> out;
  {
    BandWriter bands(out);
    std::vector<Span> group;
    // The rectangles that meet a group are a run of whole bands: from the first band that ends
    // below the group's top to the last that starts above its bottom.
    std::size_t first = 0;
    std::int32_t done = 0;  // the rows above are covered
    // Groups end with the last band, so that the cover stays within what the list covered.
    const std::int32_t last = exact.empty() ? 0 : exact.back().y + exact.back().height;
    while (first < exact.size() && out.size() <= limit) {
      const std::int32_t top = std::max<std::int32_t>(exact[first].y, done) / rows * rows;
      const std::int32_t bottom = std::min(top + rows, last);
      group.clear();
      for (std::size_t i = first; i < exact.size() && exact[i].y < bottom; ++i)
        group.push_back({exact[i].x, exact[i].x + exact[i].width});
      while (first < exact.size() && exact[first].y + exact[first].height <= bottom) ++first;
      done = bottom;
      bands.Add(Joined(group, rows), top, bottom);
    }
  }
  return out;
}

}  // namespace

std::vector<ShapeRect> CoverWithin(const std::vector<ShapeRect>& exact, std::size_t budget) {
  if (budget == 0 || exact.size() <= budget) return exact;
  // First the short bands alone, so that the edges of solid ink (the toolbar's too) stay exact.
  for (std::int32_t rows = 2; rows < kCoordLimit; rows *= 2) {
    std::vector<ShapeRect> cover = CoarsenShortBands(exact, rows, budget);
    if (cover.size() <= budget) return cover;
  }
  for (std::int32_t rows = 2;; rows *= 2) {
    std::vector<ShapeRect> cover = CoarsenAll(exact, rows, budget);
    if (cover.size() <= budget || rows >= kCoordLimit) return cover;
  }
}

std::vector<ShapeRect> KeyMaskMemory::RecordAll(const KeyPixelSource& src, TPixel key) {
  width_ = std::max(src.Width(), 0);
  height_ = std::max(src.Height(), 0);
  key_ = key & kRgbMask;
  stride_ = (static_cast<std::size_t>(width_) + kWordBits - 1) / kWordBits;
  not_key_.assign(stride_ * height_, 0);
  known_ = true;
  // Rows beyond the 16-bit range are recorded as key, as the shape leaves them.
  return Scan(src, key, Rect(0, 0, width_, height_),
              [this](std::int32_t y, std::int32_t, std::int32_t, const std::vector<Run>& runs) {
                std::uint64_t* bits = not_key_.data() + static_cast<std::size_t>(y) * stride_;
                for (const Run& r : runs) FillBits(bits, r.left, r.right, true);
              });
}

bool KeyMaskMemory::RecordChanges(const KeyPixelSource& src, TPixel key, TRect area) {
  if (!known_ || src.Width() != width_ || src.Height() != height_ || (key & kRgbMask) != key_) {
    RecordAll(src, key);
    return true;
  }
  area.Right = std::min(area.Right, width_);
  area.Bottom = std::min(area.Bottom, height_);
  bool changed = false;
  Scan(src, key, area, [&](std::int32_t y, std::int32_t left, std::int32_t right, const std::vector<Run>& runs) {
    changed |= StoreRow(y, left, right, runs);
  });
  return changed;
}

void KeyMaskMemory::Forget() { known_ = false; }

std::vector<ShapeRect> KeyMaskMemory::Rectangles() const {
  std::vector<ShapeRect> out;
  if (!known_) return out;
  const std::int32_t width = std::min<std::int32_t>(width_, kCoordLimit);
  const std::int32_t height = std::min<std::int32_t>(height_, kCoordLimit);
  std::vector<Run> band, current;
  std::int32_t band_top = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint64_t* bits = not_key_.data() + static_cast<std::size_t>(y) * stride_;
    current.clear();
    // Runs of set bits, a word at a time.
    for (std::int32_t x = 0; x < width;) {
      const std::int32_t word = x / kWordBits, bit = x % kWordBits;
      const std::uint64_t set = bits[word] >> bit;
      if (set == 0) {
        x = (word + 1) * kWordBits;
        continue;
      }
      const std::int32_t start = x + std::countr_zero(set);
      if (start >= width) break;
      // The run goes on while the bits are set, maybe into the following words.
      std::int32_t end = start;
      for (;;) {
        const std::int32_t w = end / kWordBits, b = end % kWordBits;
        const std::uint64_t clear = ~bits[w] >> b;
        const std::int32_t ones = clear == 0 ? kWordBits - b : std::countr_zero(clear);
        end += ones;
        if (end >= width || (ones < kWordBits - b)) break;
      }
      end = std::min(end, width);
      current.push_back({start, end});
      x = end;
    }
    if (y > 0 && current == band) continue;
    EmitBand(band, band_top, y, out);
    std::swap(band, current);
    band_top = y;
  }
  EmitBand(band, band_top, height, out);
  return out;
}

bool KeyMaskMemory::StoreRow(std::int32_t y, std::int32_t left, std::int32_t right, const std::vector<Run>& runs) {
  std::uint64_t* bits = not_key_.data() + static_cast<std::size_t>(y) * stride_;
  const std::int32_t first = left / kWordBits, last = (right - 1) / kWordBits;
  std::uint64_t before[4];
  std::vector<std::uint64_t> many;
  std::uint64_t* old = before;
  if (last - first + 1 > 4) {
    many.resize(static_cast<std::size_t>(last - first + 1));
    old = many.data();
  }
  std::copy(bits + first, bits + last + 1, old);
  FillBits(bits, left, right, false);
  for (const Run& r : runs) FillBits(bits, r.left, r.right, true);
  return !std::equal(bits + first, bits + last + 1, old);
}

void PixelBufferSource::ReadRow(int y, int x0, int x1, TPixel* out) const {
  std::memcpy(out, pixels_ + static_cast<std::size_t>(y) * pitch_ + x0, sizeof(TPixel) * (x1 - x0));
}
