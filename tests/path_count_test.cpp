// The two-word path count: carries and borrows across the word boundary, the
// full product of two words, division by narrow and wide divisors, order,
// and decimal text up to 2^128 - 1.
#include "counting/path_count.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

TEST(PathCountTest, AddCarriesAndSubtractBorrowsAcrossTheWords) {
  struct Case {
    PathCount a, b, sum;
  };
  const Case cases[] = {
      {PathCount::FromWords(0, kAllOnes), 1, PathCount::FromWords(1, 0)},
      {PathCount::FromWords(5, kAllOnes), PathCount::FromWords(1, 2), PathCount::FromWords(7, 1)},
      {PathCount::FromWords(0, 1ULL << 63), PathCount::FromWords(0, 1ULL << 63),
       PathCount::FromWords(1, 0)},
      {PathCount::FromWords(3, 4), PathCount::FromWords(1, 2), PathCount::FromWords(4, 6)},
      {PathCount::Max(), 1, 0},  // wraps, as unsigned integers do
      {PathCount::Max(), PathCount::Max(), PathCount::Max() - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a + c.b, c.sum) << PathCountText(c.a) << " + " << PathCountText(c.b);
    EXPECT_EQ(c.b + c.a, c.sum) << PathCountText(c.b) << " + " << PathCountText(c.a);
    EXPECT_EQ(c.sum - c.b, c.a) << PathCountText(c.sum) << " - " << PathCountText(c.b);
    PathCount total = c.a;
    total += c.b;
    EXPECT_EQ(total, c.sum);
  }
  EXPECT_EQ(PathCount{0} - 1, PathCount::Max());
}

TEST(PathCountTest, ProductOfTwoWordsIsExact) {
  struct Case {
    std::uint64_t a, b;
    PathCount product;
  };
  const Case cases[] = {
      {0, kAllOnes, 0},
      {kAllOnes, 1, kAllOnes},
      {1ULL << 32, 1ULL << 32, PathCount::FromWords(1, 0)},
      {1ULL << 63, 2, PathCount::FromWords(1, 0)},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE00000001},
      {kAllOnes, kAllOnes, PathCount::FromWords(kAllOnes - 1, 1)},  // (2^64 - 1)^2
      {0x123456789ABCDEF0, 0xFEDCBA9876543210,
       PathCount::FromWords(0x121FA00AD77D7422, 0x236D88FE5618CF00)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathCount::Product(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(PathCount::Product(c.b, c.a), c.product) << c.b << " * " << c.a;
    EXPECT_EQ(PathCount{c.a} * c.b, c.product) << c.a << " * " << c.b;
  }
  // A count past one word times a word: the high word's product joins in,
  // and what passes 2^128 is dropped.
  EXPECT_EQ(PathCount::FromWords(1, 1ULL << 63) * 2, PathCount::FromWords(3, 0));
  EXPECT_EQ(PathCount::FromWords(7, kAllOnes) * 3, PathCount::FromWords(23, kAllOnes - 2));
  EXPECT_EQ(PathCount::FromWords(1ULL << 63, 0) * 2, 0);
}

TEST(PathCountTest, DivisionLeavesARemainderBelowTheDivisor) {
  // Divisors that take 32 bits at a time and those that take one bit at a
  // time, each side of the boundary; dividends of one word and of two.
  const std::uint64_t divisors[] = {1,          2,           3,           10,         0xFFFFFFFF,
                                    1ULL << 32, 0x180000000, 0x3FFFFFFFF, 1ULL << 63, kAllOnes};
  std::uint64_t x = 0x9e3779b97f4a7c15ULL;
  const auto next = [&x] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  for (int i = 0; i < 200; ++i) {
    const std::uint64_t high = next(), low = next();
    const PathCount dividend = PathCount::FromWords(i % 4 == 0 ? 0 : high, low);
    for (const std::uint64_t divisor : divisors) {
      const PathCount::Division division = dividend.DivideBy(divisor);
      ASSERT_LT(division.remainder, divisor) << PathCountText(dividend) << " / " << divisor;
      ASSERT_EQ(division.quotient * divisor + division.remainder, dividend)
          << PathCountText(dividend) << " / " << divisor;
      ASSERT_EQ(dividend / divisor, division.quotient);
    }
  }
  const PathCount::Division wide =
      PathCount::FromWords(1ULL << 36, 12345).DivideBy((1ULL << 32) + 1);
  EXPECT_EQ(wide.quotient, PathCount::FromWords(0xF, 0xFFFFFFF000000010));
  EXPECT_EQ(wide.remainder, 12329u);
  EXPECT_EQ(PathCount::Max() / 1, PathCount::Max());
  EXPECT_EQ(PathCount::Max() / kAllOnes, PathCount::FromWords(1, 1));
}

TEST(PathCountTest, OrderIsTheHighWordsThenTheLow) {
  EXPECT_LT(PathCount::FromWords(0, kAllOnes), PathCount::FromWords(1, 0));
  EXPECT_LT(PathCount::FromWords(1, kAllOnes), PathCount::FromWords(2, 0));
  EXPECT_GT(PathCount::FromWords(1, 0), kAllOnes);
  EXPECT_LT(PathCount::FromWords(4, 1), PathCount::FromWords(4, 2));
  EXPECT_LE(PathCount::FromWords(4, 2), PathCount::FromWords(4, 2));
  EXPECT_NE(PathCount::FromWords(1, 2), PathCount::FromWords(2, 1));
  EXPECT_LT(PathCount{3}, 4u);
  EXPECT_GE(PathCount::Max(), PathCount::FromWords(kAllOnes, kAllOnes - 1));
}

TEST(PathCountText, BeyondSixtyFourBits) {
  EXPECT_EQ(PathCountText(0), "0");
  EXPECT_EQ(PathCountText(PathCount::FromWords(1, 0)), "18446744073709551616");
}

TEST(PathCountText, EndsOfTheWordsAndEveryPowerOfTen) {
  EXPECT_EQ(PathCountText(kAllOnes), "18446744073709551615");
  EXPECT_EQ(PathCountText(PathCount::FromWords(1, 1)), "18446744073709551617");
  EXPECT_EQ(PathCountText(PathCount::Max()), "340282366920938463463374607431768211455");
  // 10^k - 1, 10^k and 10^k + 1 up to 10^38, the last below 2^128: the
  // digits on both sides of a carry, in one word and in two.
  PathCount power = 1;
  for (int k = 1; k <= 38; ++k) {
    power = power * 10;
    const auto size = static_cast<std::size_t>(k);
    EXPECT_EQ(PathCountText(power - 1), std::string(size, '9')) << k;
    EXPECT_EQ(PathCountText(power), "1" + std::string(size, '0')) << k;
    EXPECT_EQ(PathCountText(power + 1), "1" + std::string(size - 1, '0') + "1") << k;
  }
}

TEST(PathCountTest, NearestDouble) {
  EXPECT_EQ(static_cast<double>(PathCount{12345}), 12345.0);
  EXPECT_EQ(static_cast<double>(PathCount::FromWords(1, 0)), 18446744073709551616.0);
  EXPECT_EQ(static_cast<double>(PathCount::FromWords(3, 0)), 3 * 18446744073709551616.0);
}

}  // namespace
