#pragma once
// Which pixels an ellipse covers: those whose centre (px + 0.5, py + 0.5) lies inside or
// on the ellipse inscribed in the rectangle. The rule depends only on the rectangle's
// size, so a shape is the same wherever it is drawn, and it is symmetric about both axes.
#include <cstdint>

class TEllipseRows {
 public:
  // The rectangle's top-left corner and its size (both at least 1), right/bottom excluded.
  TEllipseRows(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);

  // Columns [l, r) covered on row y; false when the row holds no pixel of the ellipse.
  bool Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const;

  std::int64_t Top() const { return top_; }
  std::int64_t Bottom() const { return top_ + height_; }

 private:
  // The largest |2 * column + 1 - width| on row index k (0 .. height - 1), or -1.
  std::int64_t HalfSpan(std::int64_t k) const;
  std::int64_t ComputeHalfSpan(std::int64_t k) const;

  std::int64_t left_, top_, width_, height_;
  const std::int32_t* table_ = nullptr;  // HalfSpan per row for small shapes, cached
};
