#include "platform/colorkey_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr TPixel kKey = ToPixel(KeyColor);
constexpr TPixel kInk = ToPixel(clRed);

// A small picture drawn from text: '.' is the key colour, any other character ink.
struct Picture {
  int width = 0, height = 0;
  std::vector<TPixel> pixels;
  explicit Picture(const std::vector<std::string>& rows) : width(int(rows[0].size())), height(int(rows.size())) {
    for (const std::string& r : rows)
      for (char c : r) pixels.push_back(c == '.' ? kKey : kInk);
  }
  PixelBufferSource Source() const { return PixelBufferSource(pixels.data(), width, height, width); }
};

// Fails the test on any read outside the picture.
class BoundsCheckingSource : public KeyPixelSource {
 public:
  explicit BoundsCheckingSource(const Picture& p) : p_(p) {}
  int Width() const override { return p_.width; }
  int Height() const override { return p_.height; }
  void ReadRow(int y, int x0, int x1, TPixel* out) const override {
    EXPECT_TRUE(y >= 0 && y < p_.height && x0 >= 0 && x0 < x1 && x1 <= p_.width)
        << "read of row " << y << " columns " << x0 << ".." << x1;
    if (y < 0 || y >= p_.height) return;
    for (int x = std::max(x0, 0); x < std::min(x1, p_.width); ++x) out[x - x0] = p_.pixels[y * p_.width + x];
  }

 private:
  const Picture& p_;
};

ShapeRect R(int x, int y, int w, int h) {
  return {std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h)};
}

// Rectangles in YX-banded order: bands top to bottom, the rectangles of a band sharing top and
// height, left to right, never touching; each inside the picture. Returns how often each pixel
// is covered.
std::vector<int> ExpectBandedWithin(const Picture& p, const std::vector<ShapeRect>& rects) {
  std::vector<int> cover(p.pixels.size(), 0);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const ShapeRect& r = rects[i];
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_LE(r.x + r.width, p.width);
    EXPECT_LE(r.y + r.height, p.height);
    for (int y = r.y; y < std::min(r.y + r.height, p.height); ++y)
      for (int x = r.x; x < std::min(r.x + r.width, p.width); ++x) ++cover[y * p.width + x];
    if (i == 0) continue;
    const ShapeRect& q = rects[i - 1];
    if (q.y == r.y) {
      EXPECT_EQ(q.height, r.height) << "rectangles of one band differ in height at " << i;
      EXPECT_LT(q.x + q.width, r.x) << "rectangles of one band touch or overlap at " << i;
    } else {
      EXPECT_GE(r.y, q.y + q.height) << "bands overlap or go upwards at " << i;
    }
  }
  return cover;
}

// Every pixel of the picture covered by exactly one rectangle when it is ink, by none when key;
// rectangles in YX-banded order.
void ExpectExactBandedCover(const Picture& p, const std::vector<ShapeRect>& rects) {
  const std::vector<int> cover = ExpectBandedWithin(p, rects);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      EXPECT_EQ(cover[y * p.width + x], p.pixels[y * p.width + x] == kKey ? 0 : 1) << "pixel " << x << "," << y;
}

// A half-tone checkerboard: ink where x + y is odd.
Picture Checkerboard(int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string r;
    for (int x = 0; x < width; ++x) r += (x + y) % 2 ? '#' : '.';
    rows.push_back(r);
  }
  return Picture(rows);
}

TEST(NonKeyRectangles, PixelOffByOneInAnyChannelIsNotKey) {
  struct Case {
    const char* name;
    TPixel pixel;
    bool is_key;
  };
  const Case cases[] = {
      {"exact key", kKey, true},
      {"key with alpha 0", ToColor(kKey), true},
      {"red one up", ToPixel(KeyColor + 0x000001), false},
      {"red one down", ToPixel(KeyColor - 0x000001), false},
      {"green one up", ToPixel(KeyColor + 0x000100), false},
      {"green one down", ToPixel(KeyColor - 0x000100), false},
      {"blue one up", ToPixel(KeyColor + 0x010000), false},
      {"blue one down", ToPixel(KeyColor - 0x010000), false},
  };
  for (const Case& c : cases) {
    const TPixel pixels[3] = {kKey, c.pixel, kKey};
    PixelBufferSource src(pixels, 3, 1, 3);
    const auto rects = NonKeyRectangles(src, kKey);
    if (c.is_key)
      EXPECT_TRUE(rects.empty()) << c.name;
    else
      EXPECT_EQ(rects, std::vector<ShapeRect>{R(1, 0, 1, 1)}) << c.name;
  }
}

TEST(NonKeyRectangles, IdenticalRowsMergeAndDifferentRowsSplitTheBand) {
  const Picture p({
      ".##..#",
      ".##..#",
      ".##..#",
      ".##...",
      "......",
      "#....#",
      "#....#",
  });
  const auto src = p.Source();
  EXPECT_EQ(NonKeyRectangles(src, kKey),
            (std::vector<ShapeRect>{R(1, 0, 2, 3), R(5, 0, 1, 3), R(1, 3, 2, 1), R(0, 5, 1, 2), R(5, 5, 1, 2)}));
}

TEST(NonKeyRectangles, RunsReachingBothEdgesAreWhole) {
  const Picture p({
      "######",
      "##.###",
  });
  const auto src = p.Source();
  EXPECT_EQ(NonKeyRectangles(src, kKey), (std::vector<ShapeRect>{R(0, 0, 6, 1), R(0, 1, 2, 1), R(3, 1, 3, 1)}));
}

TEST(NonKeyRectangles, HalfToneCheckerboardGivesOneRectanglePerDot) {
  const Picture p = Checkerboard(9, 8);
  const auto rects = NonKeyRectangles(p.Source(), kKey);
  EXPECT_EQ(rects.size(), 36u);
  ExpectExactBandedCover(p, rects);
}

TEST(NonKeyRectangles, AreaLimitsTheRectanglesAndIsClippedToTheSource) {
  const Picture p({
      "####",
      "####",
      "####",
  });
  struct Case {
    TRect area;
    std::vector<ShapeRect> expected;
  };
  const Case cases[] = {
      {Rect(1, 1, 3, 2), {R(1, 1, 2, 1)}},
      {Rect(-5, -5, 2, 1), {R(0, 0, 2, 1)}},
      {Rect(3, 2, 100, 100), {R(3, 2, 1, 1)}},
      {Rect(-10, -10, 10, 10), {R(0, 0, 4, 3)}},
      {Rect(4, 0, 8, 3), {}},
      {Rect(0, 3, 4, 9), {}},
      {Rect(2, 2, 1, 1), {}},
      {Rect(-3, -3, 0, 0), {}},
  };
  for (const Case& c : cases) {
    BoundsCheckingSource src(p);
    EXPECT_EQ(NonKeyRectangles(src, kKey, c.area), c.expected)
        << c.area.Left << "," << c.area.Top << "," << c.area.Right << "," << c.area.Bottom;
  }
}

TEST(NonKeyRectangles, MustNotReadOutsideTheSourceOfAnEmptyPicture) {
  struct Empty : KeyPixelSource {
    int Width() const override { return 0; }
    int Height() const override { return 5; }
    void ReadRow(int, int, int, TPixel*) const override { ADD_FAILURE() << "read of an empty picture"; }
  } src;
  EXPECT_TRUE(NonKeyRectangles(src, kKey).empty());
}

TEST(NonKeyRectangles, CoverExactlyTheInkOfAnIrregularPicture) {
  std::vector<std::string> rows;
  std::uint32_t seed = 12345;
  for (int y = 0; y < 40; ++y) {
    std::string r;
    for (int x = 0; x < 37; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Strokes: mostly repeats of the row above, so bands of several rows occur.
      const bool repeat = y > 0 && (seed >> 16) % 8 != 0;
      r += repeat ? rows[y - 1][x] : ((seed >> 20) % 3 == 0 ? '#' : '.');
    }
    rows.push_back(r);
  }
  const Picture p(rows);
  ExpectExactBandedCover(p, NonKeyRectangles(p.Source(), kKey));
}

// Runs are searched several pixels at a time: a run's ends must be found exactly wherever they
// fall against those blocks, for ink in key and for key in ink.
TEST(NonKeyRectangles, RunEndsAreExactAtAnyPlaceAndLength) {
  for (const char background : {'.', '#'}) {
    for (int start = 0; start < 18; ++start) {
      for (int length = 1; length <= 20; ++length) {
        std::string row(41, background);
        for (int x = start; x < start + length; ++x) row[x] = background == '.' ? '#' : '.';
        SCOPED_TRACE("row " + row);
        const Picture p({row, row});
        ExpectExactBandedCover(p, NonKeyRectangles(p.Source(), kKey));
      }
    }
  }
}

}  // namespace

namespace {

TEST(KeyMaskMemory, ReportsOnlyAreasWhoseSeeThroughPixelsChanged) {
  Picture p({
      "##..",
      "##..",
      "....",
  });
  KeyMaskMemory memory;
  EXPECT_TRUE(memory.RecordChanges(p.Source(), kKey, Rect(0, 0, 4, 3))) << "nothing recorded yet";
  EXPECT_FALSE(memory.RecordChanges(p.Source(), kKey, Rect(0, 0, 4, 3)));

  p.pixels[1] = ToPixel(clBlue);  // ink of another colour: still not key
  EXPECT_FALSE(memory.RecordChanges(p.Source(), kKey, Rect(0, 0, 4, 3)));

  p.pixels[2 * 4 + 3] = ToPixel(clBlack);  // (3, 2) inked
  EXPECT_FALSE(memory.RecordChanges(p.Source(), kKey, Rect(0, 0, 3, 3))) << "the change lies outside";
  EXPECT_TRUE(memory.RecordChanges(p.Source(), kKey, Rect(3, 2, 4, 3)));
  EXPECT_FALSE(memory.RecordChanges(p.Source(), kKey, Rect(3, 2, 4, 3))) << "already recorded";

  p.pixels[0] = kKey;  // (0, 0) erased
  EXPECT_TRUE(memory.RecordChanges(p.Source(), kKey, Rect(-5, -5, 1, 1)));
}

// Rows wider than one word of the memory: changes at and beside the word edges are each seen,
// and recording an area leaves the pixels beside it as they were.
TEST(KeyMaskMemory, ChangesAtWordEdgesOfWideRowsAreSeen) {
  constexpr int kWidth = 150, kHeight = 3;
  std::vector<TPixel> pixels(std::size_t(kWidth) * kHeight, kKey);
  const PixelBufferSource src(pixels.data(), kWidth, kHeight, kWidth);
  KeyMaskMemory memory;
  EXPECT_TRUE(memory.RecordAll(src, kKey).empty());
  for (const int x : {0, 63, 64, 65, 127, 128, 149}) {
    SCOPED_TRACE(x);
    pixels[std::size_t(kWidth) + x] = ToPixel(clRed);
    EXPECT_FALSE(memory.RecordChanges(src, kKey, Rect(x + 1, 0, kWidth, kHeight))) << "the change lies left";
    EXPECT_FALSE(memory.RecordChanges(src, kKey, Rect(0, 0, x, kHeight))) << "the change lies right";
    EXPECT_TRUE(memory.RecordChanges(src, kKey, Rect(x, 1, x + 1, 2)));
    EXPECT_FALSE(memory.RecordChanges(src, kKey, Rect(0, 0, kWidth, kHeight))) << "already recorded";
  }
  // A whole record gives the rectangles too, and remembers them.
  const std::vector<ShapeRect> rects = memory.RecordAll(src, kKey);
  EXPECT_EQ(rects, NonKeyRectangles(src, kKey));
  EXPECT_FALSE(memory.RecordChanges(src, kKey, Rect(0, 0, kWidth, kHeight)));
  pixels[std::size_t(kWidth) + 64] = kKey;
  EXPECT_TRUE(memory.RecordChanges(src, kKey, Rect(10, 0, 140, kHeight)));
}

TEST(KeyMaskMemory, AnotherKeySizeOrAForgetCountsAsAChange) {
  const Picture p({"#.", ".."});
  const Picture bigger({"#..", "..."});
  KeyMaskMemory memory;
  memory.Record(p.Source(), kKey);
  EXPECT_FALSE(memory.RecordChanges(p.Source(), kKey, Rect(0, 0, 2, 2)));
  EXPECT_TRUE(memory.RecordChanges(p.Source(), ToPixel(clWhite), Rect(0, 0, 1, 1)));
  memory.Record(p.Source(), kKey);
  EXPECT_TRUE(memory.RecordChanges(bigger.Source(), kKey, Rect(0, 0, 1, 1)));
  memory.Record(p.Source(), kKey);
  memory.Forget();
  EXPECT_TRUE(memory.RecordChanges(p.Source(), kKey, Rect(0, 0, 1, 1)));
}

// Every ink pixel of the picture covered by exactly one rectangle, rectangles YX-banded; returns
// how many key pixels are covered too.
int ExpectBandedCoverOfTheInk(const Picture& p, const std::vector<ShapeRect>& rects) {
  const std::vector<int> cover = ExpectBandedWithin(p, rects);
  int key_covered = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int i = y * p.width + x;
      EXPECT_LE(cover[i], 1) << "pixel " << x << "," << y << " covered twice";
      if (p.pixels[i] != kKey) {
        EXPECT_EQ(cover[i], 1) << "ink pixel " << x << "," << y << " left out";
      }
      key_covered += p.pixels[i] == kKey && cover[i] > 0;
    }
  return key_covered;
}

Picture HalfToneStrokes(int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string r;
    for (int x = 0; x < width; ++x) {
      // Two diagonal bands of half-tone and a solid block.
      const bool band = (x + 2 * y) % 23 < 7 || (3 * x + y) % 31 < 5;
      const bool block = x >= width / 2 && x < width / 2 + 6 && y >= 3 && y < 9;
      r += block || (band && (x + y) % 2 == 0) ? '#' : '.';
    }
    rows.push_back(r);
  }
  return Picture(rows);
}

TEST(CoverWithin, AListWithinTheBudgetStaysExact) {
  const Picture p = HalfToneStrokes(29, 17);
  const auto exact = NonKeyRectangles(p.Source(), kKey);
  EXPECT_EQ(CoverWithin(exact, exact.size()), exact);
  EXPECT_EQ(CoverWithin(exact, 0), exact) << "no budget";
}

TEST(CoverWithin, OverTheBudgetEveryInkPixelStaysCoveredByFewerRectangles) {
  const Picture p = HalfToneStrokes(61, 43);
  const auto exact = NonKeyRectangles(p.Source(), kKey);
  ASSERT_GT(exact.size(), 200u);
  std::size_t previous = exact.size();
  int previous_key = 0;
  for (const std::size_t budget : {std::size_t(200), std::size_t(60), std::size_t(12), std::size_t(1)}) {
    const auto cover = CoverWithin(exact, budget);
    EXPECT_LE(cover.size(), budget);
    EXPECT_LE(cover.size(), previous);
    const int key = ExpectBandedCoverOfTheInk(p, cover);
    EXPECT_GE(key, previous_key) << "a smaller budget covers less of the key";
    previous = cover.size();
    previous_key = key;
  }
}

TEST(CoverWithin, HalfToneBecomesSolidAtTheFirstLevel) {
  // A checkerboard over the whole picture: one rectangle per dot exactly, one in all when two
  // rows are taken together and one-pixel gaps closed.
  const Picture p = Checkerboard(20, 16);
  const auto exact = NonKeyRectangles(p.Source(), kKey);
  ASSERT_EQ(exact.size(), 160u);
  EXPECT_EQ(CoverWithin(exact, 10), std::vector<ShapeRect>{R(0, 0, 20, 16)});
}

TEST(CoverWithin, TallBandsAndRowsWithoutInkStayExact) {
  // Two rows of solid ink stay as they are; the single rows below go together two at a time,
  // a one-pixel gap closing, a three-pixel gap not; the empty row stays uncovered, the row
  // after it is a group of its own.
  const Picture p({
      "###.###",
      "###.###",
      "#.#...#",
      ".#....#",
      ".......",
      "#......",
  });
  const auto exact = NonKeyRectangles(p.Source(), kKey);
  ASSERT_EQ(exact.size(), 8u);
  EXPECT_EQ(CoverWithin(exact, 5),
            (std::vector<ShapeRect>{R(0, 0, 3, 2), R(4, 0, 3, 2), R(0, 2, 3, 2), R(6, 2, 1, 2), R(0, 5, 1, 1)}));
}

TEST(KeyMaskMemory, RectanglesAreThoseOfWhatWasRecorded) {
  // Wider than a word of the mask, runs across and at word edges.
  std::vector<std::string> rows;
  for (int y = 0; y < 9; ++y) {
    std::string r;
    for (int x = 0; x < 150; ++x) r += (x / (y + 1) + y) % 3 == 0 || (x >= 60 && x < 70) || x == 127 ? '#' : '.';
    rows.push_back(r);
  }
  Picture p(rows);
  KeyMaskMemory memory;
  EXPECT_TRUE(memory.Rectangles().empty()) << "nothing recorded";
  memory.Record(p.Source(), kKey);
  EXPECT_EQ(memory.Rectangles(), NonKeyRectangles(p.Source(), kKey));
  // A change recorded in one area only: the rectangles follow it there and nowhere else.
  Picture changed = p;
  for (int x = 0; x < 150; ++x) changed.pixels[2 * 150 + x] = changed.pixels[7 * 150 + x] = kInk;
  memory.RecordChanges(changed.Source(), kKey, Rect(0, 0, 150, 5));
  Picture expected = p;
  for (int x = 0; x < 150; ++x) expected.pixels[2 * 150 + x] = kInk;
  EXPECT_EQ(memory.Rectangles(), NonKeyRectangles(expected.Source(), kKey));
}

}  // namespace
