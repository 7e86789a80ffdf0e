// A count of paths, unsigned and 128 bits wide, in two 64-bit words: path
// counts pass 2^64 near depth 14 of the start position, and host compilers
// share no 128-bit integer type. Arithmetic wraps modulo 2^128, as an
// unsigned integer's does.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

class PathCount {
 public:
  constexpr PathCount(std::uint64_t value = 0) : low_(value) {}

  static constexpr PathCount FromWords(std::uint64_t high, std::uint64_t low) {
    PathCount count(low);
    count.high_ = high;
    return count;
  }
  static constexpr PathCount Max() { return FromWords(~std::uint64_t{0}, ~std::uint64_t{0}); }

  // The full product of two words.
  static constexpr PathCount Product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
    const std::uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
    const std::uint64_t high_low = a_high * b_low;
    // At most 2 (2^32 - 1) + (2^32 - 1)^2 = 2^64 - 1: nothing carries out.
    const std::uint64_t middle = (a_low * b_low >> 32) + (high_low & 0xFFFFFFFFu) + a_low * b_high;
    return FromWords(a_high * b_high + (high_low >> 32) + (middle >> 32), a * b);
  }

  constexpr std::uint64_t High() const { return high_; }
  constexpr std::uint64_t Low() const { return low_; }

  constexpr PathCount& operator+=(PathCount other) {
    low_ += other.low_;
    high_ += other.high_ + (low_ < other.low_);
    return *this;
  }
  friend constexpr PathCount operator+(PathCount a, PathCount b) { return a += b; }
  friend constexpr PathCount operator-(PathCount a, PathCount b) {
    return FromWords(a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_);
  }
  friend constexpr PathCount operator*(PathCount a, std::uint64_t b) {
    const PathCount low = Product(a.low_, b);
    return FromWords(low.high_ + a.high_ * b, low.low_);
  }

  // Quotient and remainder of a division by `divisor`, which is not 0.
  struct Division;
  constexpr Division DivideBy(std::uint64_t divisor) const;

  // The nearest double, for rates and shares.
  explicit operator double() const {
    return static_cast<double>(high_) * 18446744073709551616.0 + static_cast<double>(low_);
  }

  // The high word first, so the members' order is the numbers' order.
  friend constexpr auto operator<=>(const PathCount&, const PathCount&) = default;

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_;
};

struct PathCount::Division {
  PathCount quotient;
  std::uint64_t remainder;
};

constexpr PathCount::Division PathCount::DivideBy(std::uint64_t divisor) const {
  // The high word alone, then the low word with the remainder above it,
  // which is below the divisor, so each quotient fits a word.
  std::uint64_t quotient = 0, rest = high_ % divisor;
  if (divisor >> 32 == 0) {
    // Two steps of 32 bits: each dividend, rest and 32 bits, fits a word.
    for (const int shift : {32, 0}) {
      const std::uint64_t part = rest << 32 | (low_ >> shift & 0xFFFFFFFFu);
      quotient = quotient << 32 | part / divisor;
      rest = part % divisor;
    }
  } else {
    // One bit at a time, for divisors too wide for that.
    for (int bit = 63; bit >= 0; --bit) {
      const bool carried = rest >> 63 != 0;  // 2 rest passes 2^64, and so the divisor
      rest = rest << 1 | (low_ >> bit & 1);
      quotient <<= 1;
      if (carried || rest >= divisor) {
        rest -= divisor;
        quotient |= 1;
      }
    }
  }
  return {FromWords(high_ / divisor, quotient), rest};
}

constexpr PathCount operator/(PathCount a, std::uint64_t divisor) {
  return a.DivideBy(divisor).quotient;
}

// Decimal text of a path count.
inline std::string PathCountText(PathCount count) {
  std::string text;
  do {
    const PathCount::Division digit = count.DivideBy(10);
    text.insert(text.begin(), static_cast<char>('0' + digit.remainder));
    count = digit.quotient;
  } while (count != 0);
  return text;
}
