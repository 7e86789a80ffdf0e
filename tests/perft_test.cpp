// Perft of the move generator: the scenario corpus with its stored status
// bytes, independent positions with their FEN fields, and the agreement of
// counting and enumeration on every position of the corpus trees.
#include <gtest/gtest.h>

#include <cstdint>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "movegen/host_perft.h"

namespace {

// The corpus rows: FEN, stored root status (255 stands for 47) and the
// counts at plies 3, 5 and 7 (0 where ply 7 is left to the slow test).
struct CorpusRow {
  const char* fen;
  unsigned root_status;
  std::uint64_t d3, d5, d7;
};

const CorpusRow kCorpus[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 255, 8902, 4865609, 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 255, 97862, 193690690,
     0},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 32, 2812, 674624, 178633661},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 35, 9467, 15833292, 0},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 12, 9467, 15833292, 0},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44, 62379, 89941194, 0},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 32, 89890,
     164075551, 0},
    {"7k/6pp/6Q1/5K2/8/8/8/8 w - - 0 1", 32, 1874, 187349, 22492366},
    {"8/8/8/8/3Q4/k7/8/1K6 w - - 0 1", 32, 1384, 132032, 13180694},
    {"5B2/6P1/1p6/8/1N6/kP6/2K5/8 w - - 0 1", 32, 524, 28021, 2446328},
    {"7r/p3R3/BpkP4/2b1P1p1/8/1K2n1B1/P5P1/8 w - - 1 1", 32, 20513, 14365864, 0},
    {"8/8/8/3k4/8/4K3/8/8 w - - 0 1", 32, 306, 15566, 803061},
    {"8/8/8/3k4/8/4K3/4P3/8 w - - 0 1", 32, 286, 16165, 961426},
    {"8/8/8/3k4/8/4K3/4R3/8 w - - 0 1", 32, 1315, 159842, 19969656},
    {"8/8/8/3k4/8/4K3/4Q3/8 w - - 0 1", 32, 2462, 320189, 45317419},
    {"r3k1nr/pppbq2p/6nb/P4pp1/2pP4/2P5/1P1NPPPP/R1B1KBR1 w Qkq - 1 13", 43, 21456, 20392136, 0},
    {"3rkb1r/5q2/6Pn/1p1p1p1p/p4P2/p1P3PN/P2P4/RN3K1R w k - 0 25", 33, 9130, 5647164, 0},
    {"1r2k3/4p1pr/p7/2p3p1/bP4Pp/2pNP1nB/P7/1RB1K2R w - - 1 33", 32, 15826, 12489479, 0},
};

PerftPosition CorpusPosition(const CorpusRow& row) {
  return PerftPosition{BoardFromFen(row.fen),
                       static_cast<unsigned char>(row.root_status == 255 ? 47 : row.root_status),
                       0};
}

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
  for (const CorpusRow& row : kCorpus) {
    const PerftPosition root = CorpusPosition(row);
    EXPECT_EQ(HostPerft(root, 3), row.d3) << row.fen;
    EXPECT_EQ(HostPerft(root, 5), row.d5) << row.fen;
  }
}

TEST_F(PerftTest, CorpusDepthSevenOfTheLighterRows) {
  for (const CorpusRow& row : kCorpus) {
    if (row.d7 != 0) {
      EXPECT_EQ(HostPerft(CorpusPosition(row), 7), row.d7) << row.fen;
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
  for (const CorpusRow& row : kCorpus) {
    const PerftPosition root = CorpusPosition(row);
    AgreementWalker walker{2};
    if (root.status & status_bits::kWhiteToMove)
      TemplatedRampDispatchForEachSide<true>(root.status, root.board, root.ep_mask, walker);
    else
      TemplatedRampDispatchForEachSide<false>(root.status, root.board, root.ep_mask, walker);
    EXPECT_EQ(TemplatedRampDispatchCount(root.status, root.board, root.ep_mask), walker.children)
        << row.fen;
    EXPECT_EQ(walker.leaves, row.d3) << row.fen;
  }
}

}  // namespace
