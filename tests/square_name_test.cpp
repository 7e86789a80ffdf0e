/*
 * Checks the mapping between bit numbers and square names both ways, and that other text gives no
 * square.
 */
#include "chess/square_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SquareName, CornersAndCentre) {
  // Files run from h to a within a rank: e4 is 3 * 8 + 3 = 27.
  const std::pair<int, std::string> cases[] = {{0, "h1"},  {7, "a1"},  {56, "h8"},
                                               {63, "a8"}, {27, "e4"}, {36, "d5"}};
  for (const auto& [bit, name] : cases) {
    EXPECT_EQ(SquareName(bit), name);
    EXPECT_EQ(SquareFromName(name), bit) << name;
  }
}

TEST(SquareName, EveryNameReadsBack) {
  for (int bit = 0; bit < 64; ++bit) EXPECT_EQ(SquareFromName(SquareName(bit)), bit);
}

TEST(SquareName, OtherTextIsNoSquare) {
  for (const char* text : {"", "e", "e44", "i1", "a0", "a9", "A1", "1a", " e4", "e4 "})
    EXPECT_EQ(SquareFromName(text), std::nullopt) << text;
}

}  // namespace
