// Runtime-built attack tables (built once, read through the device
// accessors, which are plain functions in the CPU build) and the
// compile-time tables.
#include "chess/lookup_tables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

#include "chess/attack_tables.h"
#include "chess/compile_time_tables.h"
#include "device/cpu/fault_injection.h"

namespace {

// Squares by name: file a..h, rank 1..8.
int Sq(const char* name) { return 8 * (name[1] - '1') + (7 - (name[0] - 'a')); }

// Builds a bitboard from square names, with h1 as bit 0 and a8 as bit 63. For example e4 is 8 * 3
// + (7 - 4) = 27. An empty list gives an empty set.
Bitboard Squares(std::initializer_list<const char*> names) {
  Bitboard set = 0;
  for (const char* name : names) set |= 1ULL << Sq(name);
  return set;
}

// Independent reference: walk each ray square by square on (file, rank).
Bitboard WalkRays(int square, const int (*directions)[2], Bitboard occupancy) {
  Bitboard attacks = 0;
  for (int d = 0; d < 4; ++d) {
    // Files count from a = 0 here while bits count from the h-file, hence the 7 minus. The walk
    // starts one step away, so the slider's own square is neither attacked nor able to block.
    int file = 7 - square % 8 + directions[d][0];
    int rank = square / 8 + directions[d][1];
    for (; file >= 0 && file < 8 && rank >= 0 && rank < 8;
         file += directions[d][0], rank += directions[d][1]) {
      const Bitboard bit = 1ULL << (8 * rank + 7 - file);
      attacks |= bit;
      // The bit was added before this test, so the blocker's square counts as attacked and the
      // squares behind it do not.
      if (occupancy & bit) break;
    }
  }
  return attacks;
}

// WalkRays reads exactly four directions, so both arrays need four entries.
constexpr int kRookDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishopDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

class LookupTablesTest : public testing::Test {
 protected:
  // The accessors used by these tests read tables that are filled at run time, so the build has to
  // come first. The tests of the compile-time tables do without this fixture.
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(LookupTablesTest, StepAttacksAndMasks) {
  struct Case {
    const char* square;
    Bitboard king, knight, rook_mask, bishop_mask;
  };
  // From h1 the king reaches g1, h2 and g2, bits 1, 8 and 9, which gives 0x302. The slider masks
  // leave out the last square of each ray: the rook mask of h1 lacks a1 and h8.
  const Case cases[] = {
      {"h1", 0x0000000000000302, 0x0000000000020400, 0x000101010101017e, 0x0040201008040200},
      {"e4", 0x0000001c141c0000, 0x0000142200221400, 0x0008080876080800, 0x0040221400142200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.square);
    const auto s = static_cast<unsigned char>(Sq(c.square));
    EXPECT_EQ(sqKingAttacks(s), c.king);
    EXPECT_EQ(sqKnightAttacks(s), c.knight);
    EXPECT_EQ(sqRookAttacksMasked(s), c.rook_mask);
    EXPECT_EQ(sqBishopAttacksMasked(s), c.bishop_mask);
  }
}

TEST_F(LookupTablesTest, MaskSizesFollowTheSquare) {
  for (unsigned char s = 0; s < 64; ++s) {
    const bool rank_edge = s / 8 == 0 || s / 8 == 7, file_edge = s % 8 == 0 || s % 8 == 7;
    // A blocker on the last square of a ray hides nothing, so that square is not in the mask. A
    // corner keeps 6 + 6 squares. On e1 the file gives 6 and the rank 3 + 2, together 11. On e4
    // both lines give 5, together 10.
    const int rook = rank_edge && file_edge ? 12 : rank_edge || file_edge ? 11 : 10;
    EXPECT_EQ(__popcll(sqRookAttacksMasked(s)), rook) << int{s};
    // The constant covers the inner 6 by 6 squares; a bishop's mask may have no bit on the outer
    // ring.
    EXPECT_EQ(sqBishopAttacksMasked(s) & ~0x007e7e7e7e7e7e00ULL, 0u) << int{s};
  }
}

TEST_F(LookupTablesTest, RookOnH1OnEmptyBoard) {
  EXPECT_EQ(MoveGeneratorBitboard::rookAttacks(1ULL << Sq("h1"), 0), 0x01010101010101feULL);
}

TEST_F(LookupTablesTest, RookStopsAtBlockersAndIgnoresSquaresOutsideItsMask) {
  const Bitboard e4 = 1ULL << Sq("e4");
  const Bitboard blockers = Squares({"e6", "g4", "c4"});
  const Bitboard expected = Squares({"e1", "e2", "e3", "c4", "d4", "f4", "g4", "e5", "e6"});
  // Checks the square names against a literal. Rank 4 holds c4, d4, f4 and g4, bits 5, 4, 2 and 1
  // of its byte, which is 0x36.
  ASSERT_EQ(expected, 0x0000080836080808ULL);
  // None of these extras may change the result: e8, a4 and h4 lie behind a blocker and on the
  // board's edge, and e4 is the rook's own square.
  for (const Bitboard extra :
       {Bitboard{0}, Squares({"e8"}), Squares({"a4"}), e4, Squares({"e8", "a4", "e4", "h4"})}) {
    EXPECT_EQ(MoveGeneratorBitboard::rookAttacks(e4, blockers | extra), expected) << extra;
  }
}

// Every occupancy of every mask, plus random occupancies of the whole board
// (squares outside the mask and the slider's own square included).
TEST_F(LookupTablesTest, SlidersMatchARayWalkEverywhere) {
  // A fixed seed makes a failure repeatable.
  std::mt19937_64 rng(20240601);
  for (int s = 0; s < 64; ++s) {
    const Bitboard square_bb = 1ULL << s;
    const auto us = static_cast<unsigned char>(s);
    for (const bool rook : {true, false}) {
      const Bitboard mask = rook ? sqRookAttacksMasked(us) : sqBishopAttacksMasked(us);
      const auto* directions = rook ? kRookDirections : kBishopDirections;
      auto attacks = [&](Bitboard occ) {
        return rook ? MoveGeneratorBitboard::rookAttacks(square_bb, occ)
                    : MoveGeneratorBitboard::bishopAttacks(square_bb, occ);
      };
      Bitboard occ = 0;
      do {
        ASSERT_EQ(attacks(occ), WalkRays(s, directions, occ)) << s << " " << rook << " " << occ;
        // Steps to the next subset of the mask, since subtracting the mask carries through the
        // bits outside it. For a mask of 101 in binary the sequence is 000, 001, 100, 101 and then
        // 000 again. The loop tests at its end because zero is both the first subset and the sign
        // that the round is complete.
        occ = (occ - mask) & mask;
      } while (occ != 0);
      for (int i = 0; i < 10000; ++i) {
        // Combining two random words leaves each bit set with a chance of one in four, about 16
        // occupied squares, so that rays are often longer than a step or two.
        const Bitboard random_occ = rng() & rng();
        ASSERT_EQ(attacks(random_occ), WalkRays(s, directions, random_occ))
            << s << " " << rook << " " << random_occ;
      }
    }
  }
}

// The records' table size is tight: its last entry is in use.
TEST_F(LookupTablesTest, TableEndsAtItsLastUsedEntry) {
  // A slider attacks at least one neighbouring square even when hemmed in, so an entry in use
  // cannot be zero.
  EXPECT_NE(sq_fancy_magic_lookup_table(kFancyMagicTableEntries - 1), 0u);
}

TEST(CompileTimeTablesTest, LineMasks) {
  using Chess_Lookup::BishopMask;
  using Chess_Lookup::RookMask;
  EXPECT_EQ(RookMask[Sq("h1")], 0x01010101010101feULL);
  EXPECT_EQ(BishopMask[Sq("h1")], 0x8040201008040200ULL);
  EXPECT_EQ(BishopMask[Sq("e4")], 0x8041221400142241ULL);
  for (int s = 0; s < 64; ++s) {
    // These masks run to the edge of the board, unlike the ones used for the lookup, so a rook has
    // 7 + 7 squares from anywhere.
    EXPECT_EQ(__popcll(RookMask[s]), 14) << s;
    EXPECT_EQ(RookMask[s], WalkRays(s, kRookDirections, 0)) << s;
    EXPECT_EQ(BishopMask[s], WalkRays(s, kBishopDirections, 0)) << s;
  }
}

TEST(CompileTimeTablesTest, SquarePairs) {
  struct Case {
    const char *a, *b;
    Bitboard pin, check;
  };
  // PinBetween holds the squares after a up to and including b. CheckBetween leaves out b but
  // holds a, the squares between, and one step beyond a on the far side. For e4 and h1 that step
  // is d5; for e1 and e8 it would leave the board and is dropped. Pairs not on a common line, and
  // a square with itself, give zero in both tables. Swapping the squares changes the result.
  const Case cases[] = {
      {"e4", "h1", Squares({"h1", "g2", "f3"}), Squares({"g2", "f3", "e4", "d5"})},
      {"e1", "e8", Squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"}),
       Squares({"e1", "e2", "e3", "e4", "e5", "e6", "e7"})},
      {"e8", "e1", Squares({"e1", "e2", "e3", "e4", "e5", "e6", "e7"}),
       Squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
      {"e1", "a5", Squares({"d2", "c3", "b4", "a5"}), Squares({"e1", "d2", "c3", "b4"})},
      {"h1", "g1", Squares({"g1"}), Squares({"h1"})},
      {"b2", "a1", Squares({"a1"}), Squares({"b2", "c3"})},
      {"a4", "h4", Squares({"b4", "c4", "d4", "e4", "f4", "g4", "h4"}),
       Squares({"a4", "b4", "c4", "d4", "e4", "f4", "g4"})},
      {"e4", "f6", 0, 0},
      {"e4", "e4", 0, 0},
      {"a1", "h8", Squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}),
       Squares({"a1", "b2", "c3", "d4", "e5", "f6", "g7"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "-" + c.b);
    EXPECT_EQ(Chess_Lookup::PinBetween[Sq(c.a)][Sq(c.b)], c.pin);
    EXPECT_EQ(Chess_Lookup::CheckBetween[Sq(c.a)][Sq(c.b)], c.check);
  }
}

TEST(CompileTimeTablesTest, OneNonZeroElementPerAlignedPair) {
  int pin = 0, check = 0;
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      // The shift binds tighter than the bitwise and, so this reads bit b of the lines through a.
      const bool aligned =
          a != b && (WalkRays(a, kRookDirections, 0) | WalkRays(a, kBishopDirections, 0)) >> b & 1;
      EXPECT_EQ(Chess_Lookup::PinBetween[a][b] != 0, aligned) << a << " " << b;
      pin += Chess_Lookup::PinBetween[a][b] != 0;
      check += Chess_Lookup::CheckBetween[a][b] != 0;
    }
  }
  // A rook has 14 squares from each of the 64, which is 896, and a bishop has 560 over the whole
  // board. Together they make 1456 ordered pairs.
  EXPECT_EQ(pin, 1456);
  EXPECT_EQ(check, 1456);
}

// Upload order and the line each failed upload prints before its error.
constexpr const char* kUploadLines[7] = {
    "For copying KnightAttacks table",      "For copying KingAttacks table",
    "For copying RookAttacksMasked table",  "For copying BishopAttacksMasked  table",
    "For copying fancy_magic_lookup_table", "For copying bishop_magics_fancy",
    "For copying rook_magics_fancy",
};

std::string UploadErrorTail(gpu::Error error) {
  return ", Err id: " + std::to_string(error) + ", str: " + gpu::ErrorString(error) + "\n";
}

TEST(LookupTablesUploadTest, EachFailedUploadPrintsItsOwnLine) {
  for (int nth = 1; nth <= 7; ++nth) {
    standin::FaultScope faults;
    // Makes just the nth of the seven uploads fail. Uploads are counted from 1 here, the expected
    // lines from 0.
    standin::InjectFault(standin::Call::CopyToSymbol, nth, standin::kErrorInvalidValue);
    testing::internal::CaptureStdout();
    BuildLookupTables();
    // Compares the whole output, so the six uploads that succeed must print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              kUploadLines[nth - 1] + UploadErrorTail(standin::kErrorInvalidValue));
  }
}

TEST(LookupTablesUploadTest, EveryUploadFailingPrintsSevenLinesInOrder) {
  standin::FaultScope faults;
  // The last argument makes seven calls fail, starting with the first. A failed upload must not
  // stop the ones after it, or lines would be missing.
  standin::InjectFault(standin::Call::CopyToSymbol, 1, standin::kErrorInvalidValue, 7);
  testing::internal::CaptureStdout();
  BuildLookupTables();
  std::string expected;
  for (const char* line : kUploadLines)
    expected += line + UploadErrorTail(standin::kErrorInvalidValue);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
