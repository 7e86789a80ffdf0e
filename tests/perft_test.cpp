// Perft of the move generator: the scenario corpus's counts from its stored
// status bytes, independent positions with their FEN fields, and the agreement of
// counting and enumeration on every position of the corpus trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "movegen/host_generator.h"
#include "tests/corpus_perft.h"

namespace {

// (FEN, depth, count) with the status and ep_mask read from the FEN.
struct FenCase {
  const char* fen;
  int depth;
  std::uint64_t count;
};

const FenCase kFenCases[] = {
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
    {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", 6, 824064},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    // A rook taken on its corner takes the right with it, even once another
    // rook of that side stands there again.
    {"4k2r/8/7R/8/8/8/r7/R3K3 w Qk - 2 2", 5, 5456854},
};

class PerftTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(PerftTest, CorpusDepthThreeAndFive) {
  for (const CorpusEntry& entry : Corpus()) {
    const Position root = ScenarioRoot(entry);
    EXPECT_EQ(HostPerft(root, 3), entry.expected_d3) << entry.id;
    EXPECT_EQ(HostPerft(root, 5), entry.expected_d5) << entry.id;
  }
}

TEST_F(PerftTest, CorpusDepthSevenOfTheLighterRows) {
  for (const CorpusEntry& entry : Corpus()) {
    if (entry.expected_d7 != 0 && entry.expected_d7 <= corpus_perft::kLightDepthSeven) {
      EXPECT_EQ(HostPerft(ScenarioRoot(entry), 7), entry.expected_d7) << entry.id;
    }
  }
}

TEST_F(PerftTest, IndependentPositions) {
  for (const FenCase& c : kFenCases)
    EXPECT_EQ(HostPerft(PositionFromFen(c.fen), c.depth), c.count) << c.fen;
}

// Checks at every position down to `depth` plies below `p` that the count
// equals the number of children enumerated; returns the positions at that
// last ply.
std::uint64_t CheckCountAgreement(const Position& p, int depth, std::string_view id) {
  const std::vector<GeneratedChild> children = HostChildren(p);
  EXPECT_EQ(HostMoveCount(p), children.size()) << id << " status " << unsigned{p.status};
  if (depth == 0) return 1;
  std::uint64_t leaves = 0;
  for (const GeneratedChild& child : children)
    leaves += CheckCountAgreement(child.position, depth - 1, id);
  return leaves;
}

TEST_F(PerftTest, CountingAgreesWithEnumerationToDepthFour) {
  for (const CorpusEntry& entry : Corpus())
    EXPECT_EQ(CheckCountAgreement(ScenarioRoot(entry), 3, entry.id), entry.expected_d3) << entry.id;
}

// Checks at every position down to `depth` plies below `p` that the two-ply
// count's sums are those of the children's own counts.
void CheckTwoPlyCounts(const Position& p, int depth, std::string_view id) {
  const std::vector<GeneratedChild> children = HostChildren(p);
  TwoPlySums expected;
  for (const GeneratedChild& child : children) expected.AddReplies(HostMoveCount(child.position));
  const TwoPlySums counted = HostTwoPlyCount(p);
  EXPECT_EQ(counted.children, expected.children) << id << " status " << unsigned{p.status};
  EXPECT_EQ(counted.replies, expected.replies) << id << " status " << unsigned{p.status};
  EXPECT_EQ(counted.childless, expected.childless) << id << " status " << unsigned{p.status};
  if (depth == 0) return;
  for (const GeneratedChild& child : children) CheckTwoPlyCounts(child.position, depth - 1, id);
}

// Siblings share their counts where a move leaves the replying side's king,
// pins and castling alone; every position below the corpus roots and the
// independent positions puts that to the test.
TEST_F(PerftTest, TwoPlyCountsAreTheChildrensOwnCounts) {
  for (const CorpusEntry& entry : Corpus()) CheckTwoPlyCounts(ScenarioRoot(entry), 3, entry.id);
  for (const FenCase& c : kFenCases) CheckTwoPlyCounts(PositionFromFen(c.fen), 3, c.fen);
}

}  // namespace
