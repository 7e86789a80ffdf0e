// Bounded-memory perft on the conveyor: published counts, roots of every
// status that matters against host perft, and a budget that forces a split
// at every level against an ample one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "host/subtree_count.h"
#include "host_test_support.h"
#include "movegen/host_generator.h"

namespace {

constexpr std::uint64_t kAmpleBudget = std::uint64_t{256} << 20;

struct PerftCase {
  const char* fen;
  int depth;
  std::uint64_t count;
};

const PerftCase kPublished[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 20},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, 400},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

// Roots the benchmark never starts from: black to move with an en-passant
// capture, each castling right alone, both sides' rights, no rights.
const char* const kRoots[] = {
    "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
    "4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b k - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b q - 0 1",
    "r3k2r/1b4bq/8/8/8/8/7B/R3K2R b KQkq - 0 1",
    "8/8/3k4/8/8/3K4/8/8 w - - 0 1",
};

class SubtreeCountTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(SubtreeCountTest, PublishedCounts) {
  SubtreeCounter counter(kAmpleBudget, 6);
  for (const PerftCase& c : kPublished)
    EXPECT_EQ(PathCountText(counter.Count(PositionFromFen(c.fen), c.depth)),
              std::to_string(c.count))
        << c.fen << " depth " << c.depth;
}

TEST_F(SubtreeCountTest, EveryRootStatusAgreesWithHostPerft) {
  SubtreeCounter counter(kAmpleBudget, 5);
  for (const char* fen : kRoots)
    for (int depth = 1; depth <= 5; ++depth)
      EXPECT_EQ(counter.Count(PositionFromFen(fen), depth), HostPerft(PositionFromFen(fen), depth))
          << fen << " depth " << depth;
}

// The least budget splits every level into pieces of at most 256 rows.
TEST_F(SubtreeCountTest, SplitAtEveryLevelCountsTheSame) {
  SubtreeCounter tight(SubtreeCounter::MinimumBudget(5), 5);
  for (const std::uint32_t capacity : tight.LevelCapacities()) EXPECT_LE(capacity, 256u);
  EXPECT_EQ(PathCountText(tight.Count(PositionFromFen(kPublished[0].fen), 5)), "4865609");
  EXPECT_EQ(PathCountText(tight.Count(PositionFromFen(kPublished[5].fen), 4)), "4085603");
  EXPECT_EQ(tight.Count(PositionFromFen(kRoots[0]), 5), HostPerft(PositionFromFen(kRoots[0]), 5));
}

TEST_F(SubtreeCountTest, ChildrenComeInTheGeneratorsOrder) {
  SubtreeCounter counter(SubtreeCounter::MinimumBudget(1), 1);
  for (const char* fen : kRoots) {
    const Position root = PositionFromFen(fen);
    const std::vector<Position> children = counter.Children(root);
    const std::vector<GeneratedChild> expected = HostChildren(root);
    ASSERT_EQ(children.size(), expected.size()) << fen;
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(children[i].board, expected[i].position.board) << fen << " child " << i;
      EXPECT_EQ(children[i].status, expected[i].position.status) << fen << " child " << i;
    }
  }
}

TEST_F(SubtreeCountTest, ProgressReachesTheWholeCount) {
  SubtreeCounter counter(SubtreeCounter::MinimumBudget(4), 4);
  std::vector<double> shares;
  counter.Count(PositionFromFen(kPublished[0].fen), 4,
                [&](double share) { shares.push_back(share); });
  ASSERT_GT(shares.size(), 1u);
  for (std::size_t i = 1; i < shares.size(); ++i) EXPECT_GE(shares[i], shares[i - 1]);
  EXPECT_NEAR(shares.back(), 1.0, 1e-9);
}

TEST_F(SubtreeCountTest, BudgetBelowOneExpansionPerLevelIsRefused) {
  EXPECT_EQ(host_test::ErrorOf([] { SubtreeCounter(SubtreeCounter::MinimumBudget(8) - 1, 8); }),
            "a budget of 0 MiB cannot hold one position's children on each of the 6 levels "
            "(1 MiB needed)");
}

TEST(PathCountText, BeyondSixtyFourBits) {
  EXPECT_EQ(PathCountText(0), "0");
  EXPECT_EQ(PathCountText(PathCount{1} << 64), "18446744073709551616");
}

}  // namespace
