// Perft of the move generator: the scenario corpus's counts from its stored
// status bytes, independent positions with their FEN fields, and the agreement of
// counting and enumeration on every position of the corpus trees.
#include <gtest/gtest.h>

#include <cstdint>

#include "chess/lookup_tables.h"
#include "movegen/host_perft.h"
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
};

class PerftTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(PerftTest, CorpusDepthThreeAndFive) {
  for (const CorpusEntry& entry : Corpus()) {
    const PerftPosition root = corpus_perft::Root(entry);
    EXPECT_EQ(HostPerft(root, 3), entry.expected_d3) << entry.id;
    EXPECT_EQ(HostPerft(root, 5), entry.expected_d5) << entry.id;
  }
}

TEST_F(PerftTest, CorpusDepthSevenOfTheLighterRows) {
  for (const CorpusEntry& entry : Corpus()) {
    if (entry.expected_d7 != 0 && entry.expected_d7 <= corpus_perft::kLightDepthSeven) {
      EXPECT_EQ(HostPerft(corpus_perft::Root(entry), 7), entry.expected_d7) << entry.id;
    }
  }
}

TEST_F(PerftTest, IndependentPositions) {
  for (const FenCase& c : kFenCases)
    EXPECT_EQ(HostPerft(PerftPositionFromFen(c.fen), c.depth), c.count) << c.fen;
}

// Walks a tree by enumeration and checks at every position down to `depth`
// plies below the children that the count equals the number of children
// delivered; `leaves` counts the positions at that last checked ply.
struct AgreementWalker {
  int depth;
  std::uint64_t children = 0;
  std::uint64_t leaves = 0;

  template <int Kind, BoardStatus S>
  void AddF(const Board& child, unsigned long long child_ep) {
    ++children;
    Add<S>(child, child_ep);
  }

  template <BoardStatus S>
  void Add(const Board& child, unsigned long long child_ep) {
    if (depth < 0) return;
    AgreementWalker below{depth - 1};
    TemplatedLocalForEach<S>(child, child_ep, below);
    ASSERT_EQ(TemplatedLocalCount<S>(child, child_ep), below.children)
        << "status " << unsigned{TemplatedStatusByte<S>()};
    leaves += depth == 0 ? 1 : below.leaves;
  }
};

TEST_F(PerftTest, CountingAgreesWithEnumerationToDepthFour) {
  for (const CorpusEntry& entry : Corpus()) {
    const PerftPosition root = corpus_perft::Root(entry);
    AgreementWalker walker{2};
    if (root.status & status_bits::kWhiteToMove)
      TemplatedRampDispatchForEachSide<true>(root.status, root.board, root.ep_mask, walker);
    else
      TemplatedRampDispatchForEachSide<false>(root.status, root.board, root.ep_mask, walker);
    EXPECT_EQ(TemplatedRampDispatchCount(root.status, root.board, root.ep_mask), walker.children)
        << entry.id;
    EXPECT_EQ(walker.leaves, entry.expected_d3) << entry.id;
  }
}

}  // namespace
