#pragma once
// Which pixels an ellipse covers: those whose centre (px + 0.5, py + 0.5) lies inside or
// on the ellipse inscribed in the rectangle. The rule depends only on the rectangle's
// size, so a shape is the same wherever it is drawn, and it is symmetric about both axes.
#include <cstdint>
#include <memory>
#include <vector>

class TEllipseRows {
 public:
  // The rectangle's top-left corner and its size (both at least 1), right/bottom excluded.
  TEllipseRows(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);

  // Columns [l, r) covered on row y; false when the row holds no pixel of the ellipse.
  bool Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const;

  std::int64_t Top() const { return top_; }
  std::int64_t Bottom() const { return top_ + height_; }

 private:
  // Columns left of the shape on row index k (0 .. height - 1), or -1 for an empty row.
  std::int64_t Inset(std::int64_t k) const;
  // The largest |2 * column + 1 - width| on row index k, or -1.
  std::int64_t ComputeHalfSpan(std::int64_t k) const;

  std::int64_t left_, top_, width_, height_;
  // Inset per row for small shapes, from a cache of recent sizes. Held here as well, so that
  // another shape made while this one is in use cannot take the cache's slot from under it.
  std::shared_ptr<const std::vector<std::int32_t>> table_owner_;
  const std::int32_t* table_ = nullptr;
};

// With u the half-span, row k covers columns [left + d, left + width - d), d = (width - 1 - u) / 2.
inline std::int64_t TEllipseRows::Inset(std::int64_t k) const {
  if (table_) return table_[k];
  const std::int64_t u = ComputeHalfSpan(k);
  return u < 0 ? -1 : (width_ - 1 - u) / 2;
}

inline bool TEllipseRows::Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
  const std::int64_t k = y - top_;
  if (k < 0 || k >= height_) return false;
  const std::int64_t d = Inset(k);
  if (d < 0) return false;
  l = left_ + d;
  r = left_ + width_ - d;
  return true;
}
