#pragma once
// Which pixels an ellipse covers: those whose centre (px + 0.5, py + 0.5) lies inside or
// on the ellipse inscribed in the rectangle. The rule depends only on the rectangle's
// size, so a shape is the same wherever it is drawn, and it is symmetric about both axes.
#include <cstdint>

#include "raster/shape_buffers.h"

class TEllipseRows {
 public:
  // The rectangle's top-left corner and its size (both at least 1), right/bottom excluded.
  // A small shape reads its rows from table, filled first unless it holds this size
  // already; table must stay as it is while the shape is in use.
  TEllipseRows(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, TEllipseTable& table);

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
  const std::int32_t* table_ = nullptr;  // inset per row, for small shapes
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
