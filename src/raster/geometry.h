/*
 * Integer point and half-open rectangle types, compared by value.
 */
#pragma once
#include <cstdint>

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and Top included, Right and Bottom excluded.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
  // Reversed edges count as empty too: Left 5, Right 3 covers no column, whatever the height.
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

inline TRect Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return {l, t, r, b}; }
