#pragma once
// Turns the fuzzer's bytes into event arguments. Reading past the end yields zeros, so
// every input, however short, decodes to a complete sequence.
#include <climits>
#include <cstddef>
#include <cstdint>

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }

  // A value in [lo, hi].
  int Range(int lo, int hi) { return lo + static_cast<int>(Byte() % static_cast<unsigned>(hi - lo + 1)); }

  // A pointer coordinate along an axis of `extent` pixels: mostly on or just beside the
  // screen, sometimes one of the values where integer arithmetic goes wrong, sometimes
  // any 32-bit value at all.
  int Coordinate(int extent) {
    const std::uint8_t b = Byte();
    if (b < 224) return static_cast<int>(b % static_cast<unsigned>(extent + 32)) - 16;
    switch (b - 224) {
      case 0: return INT_MIN;
      case 1: return INT_MIN + 1;
      case 2: return INT_MAX;
      case 3: return INT_MAX - 1;
      case 4: return -(1 << 30);
      case 5: return 1 << 30;
      case 6: return 46341;  // its square overflows 32 bits
      case 7: return -46341;
      case 8: return 65536;
      case 9: return -65536;
      case 10: return 1 << 24;
      case 11: return -(1 << 24);
      case 12: return INT_MAX / 2 + 1;
      case 13: return INT_MIN / 2;
      case 14: return INT_MAX / 3;
      case 15: return INT_MIN / 3;
      default: return static_cast<int>(U32());
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
