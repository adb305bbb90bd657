#pragma once
// Buffers for the rows of shapes, owned by the drawing canvas and passed down to the shape.
// Every pointer move draws the same dot, stamp or line width again, so a table filled for
// one size serves the canvas's later shapes of that size. A shape never writes a buffer
// that another shape still reads: each buffer has one user at a time.
#include <cstdint>
#include <vector>

// The columns an ellipse of one size leaves out on the left of each row (-1 for an empty
// row), for ellipses up to kMaxRows high.
struct TEllipseTable {
  static constexpr std::int64_t kMaxRows = 2048;
  std::int64_t width = -1, height = -1;
  std::vector<std::int32_t> inset;
};

// The half-spans of a wide line's round end, per row, for one pen width up to kMaxWidth.
struct TDiscTable {
  static constexpr std::int64_t kMaxWidth = 4096;
  std::int64_t width = -1;
  std::vector<std::int32_t> half;
};

// The columns [l, r) a shape covers on each row of [Top(), Bottom()); an empty row holds
// l >= r.
class TRowSpans {
 public:
  // Rows [top, bottom), each to be written before it is read; the storage is kept from
  // shape to shape.
  void Resize(std::int64_t top, std::int64_t bottom) {
    top_ = top;
    const auto n = static_cast<std::size_t>(bottom > top ? bottom - top : 0);
    left_.resize(n);
    right_.resize(n);
  }
  std::int64_t Top() const { return top_; }
  std::int64_t Bottom() const { return top_ + static_cast<std::int64_t>(left_.size()); }
  // The rows' first and one-past-last columns, from row Top() on, for shapes to write.
  std::int64_t* Lefts() { return left_.data(); }
  std::int64_t* Rights() { return right_.data(); }
  // Row y's columns, y within [Top(), Bottom()); false when it is empty.
  bool Row(std::int64_t y, std::int64_t& l, std::int64_t& r) const {
    const auto i = static_cast<std::size_t>(y - top_);
    l = left_[i];
    r = right_[i];
    return l < r;
  }

 private:
  std::int64_t top_ = 0;
  std::vector<std::int64_t> left_, right_;
};

// What one canvas keeps. A wide ellipse outline reads two ellipses at once: its outer
// edge from ellipse, its inner edge from inner.
struct TShapeBuffers {
  TEllipseTable ellipse, inner;
  TDiscTable disc;
  TRowSpans rows;
};
