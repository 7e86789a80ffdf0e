// Frontier rows and the fused root kernel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/layout/ramp_bits.h"
#include "kernels_test_support.h"

namespace {

using kernels_test::Children;
using kernels_test::RunRoot;
using kernels_test::SamePosition;

// Checks the packed row that holds one position, and the root kernel that writes the positions two
// plies below a root. The row tests only move bitboards around and run without the attack tables.
// The kernel tests use a fixture that builds those tables first, then launch the kernel through
// RunRoot or directly. Its rows are compared in sequence with the host generator applied twice, so
// a wrong order fails as well as a wrong position.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kKiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* kMirror = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";

TEST(RampRows, PackThenUnpackGivesThePositionBack) {
  const Position cases[] = {
      PositionFromFen(kStart),
      PositionFromFen(kKiwipete),
      PositionFromFen("8/8/8/KPp4r/8/8/8/7k w - c6 0 1"),
      // A mask without status bit 4 is kept as it is.
      Position{PositionFromFen(kStart).board, 1ULL << 37, 15},
  };
  for (const Position& p : cases) {
    const RampBits row = TemplatedPackRamp(p.board, p.ep_mask, p.status);
    EXPECT_TRUE(SamePosition(TemplatedUnpackRamp(row), p));
  }
}

TEST(RampRows, UnpackRebuildsTheOccupancyWords) {
  // Zeroed first, so the three words set below are the row's whole content and the occupancy in
  // the result has to be derived from them.
  RampBits row{};
  row.pieces[5] = 1ULL << 59;  // black king e8
  row.pieces[11] = 1ULL << 3;  // white king e1
  row.pieces[6] = 0xff00;      // white pawns
  const Board b = TemplatedUnpackRamp(row).board;
  EXPECT_EQ(b.BlackPieces, 1ULL << 59);
  // Pawns 0xff00 and the king's bit 0x08 combine to 0xff08.
  EXPECT_EQ(b.WhitePieces, 0xff08ULL);
  EXPECT_EQ(b.Occupied, (1ULL << 59) | 0xff08ULL);
}

class RootKernel : public kernels_test::KernelTest {};

// The d2 rows in the order the root kernel must produce: the children of the
// root's first move, then those of its second, each in the generator's order.
std::vector<Position> GrandchildrenInOrder(const Position& root) {
  std::vector<Position> expected;
  for (const Position& child : Children(root)) {
    for (const Position& grandchild : Children(child)) expected.push_back(grandchild);
  }
  return expected;
}

TEST_F(RootKernel, WritesEveryPlyTwoPositionInGeneratorOrder) {
  struct Case {
    const char* fen;
    unsigned long long total;
  };
  // The mirror has black to move, so its ply-1 rows take the Upper32 path.
  for (const Case& c : {Case{kStart, 400}, Case{kKiwipete, 2039}, Case{kMirror, 264}}) {
    SCOPED_TRACE(c.fen);
    const Position root = PositionFromFen(c.fen);
    const auto result = RunRoot(root);
    EXPECT_EQ(result.total, c.total);
    const std::vector<Position> expected = GrandchildrenInOrder(root);
    // Must hold before the loop, which uses one index for both vectors. RunRoot's default capacity
    // of 65536 is far above the largest total here, 2039, so no rows are cut off.
    ASSERT_EQ(result.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_TRUE(SamePosition(TemplatedUnpackRamp(result.rows[i]), expected[i])) << "row " << i;
    }
  }
}

// Pins the start of the order to a position written out by hand, independently of the host
// generator. With h1 as bit 0, h2 and h7 are the lowest-numbered pawns of their sides.
TEST_F(RootKernel, FirstStartRowIsH7H6AfterH2H3) {
  const auto result = RunRoot(PositionFromFen(kStart));
  ASSERT_GE(result.rows.size(), 1u);
  const Position expected =
      PositionFromFen("rnbqkbnr/ppppppp1/7p/8/8/7P/PPPPPPP1/RNBQKBNR w KQkq - 0 2");
  EXPECT_TRUE(SamePosition(TemplatedUnpackRamp(result.rows[0]), expected));
}

TEST_F(RootKernel, CapacityLimitsTheRowsButNotTheTotal) {
  const Position root = PositionFromFen(kStart);
  const auto full = RunRoot(root);

  RampBits sentinel{};
  std::memset(&sentinel, 0xa5, sizeof sentinel);
  // Room for the full 400 rows although the kernel is told 100, so a write past the capacity lands
  // in a sentinel row and is seen.
  std::vector<RampBits> out(400, sentinel);
  ConveyorCounters counters{};
  // Launched directly because RunRoot sizes its buffer to the capacity and would leave no rows
  // behind it to inspect.
  gpu::Launch(ConveyorFusedRootKernel, gpu::Dim3{1, 1, 1}, kernels_test::kBlock, root.board,
              root.ep_mask, root.status, out.data(), 100u, counters.words);
  EXPECT_EQ(counters.words[kConveyorD2CountWord], 400u);
  EXPECT_EQ(std::memcmp(out.data(), full.rows.data(), 100 * sizeof(RampBits)), 0);
  for (std::size_t i = 100; i < out.size(); ++i) {
    ASSERT_EQ(std::memcmp(&out[i], &sentinel, sizeof sentinel), 0) << "row " << i;
  }
}

TEST_F(RootKernel, TwoRunsWriteIdenticalBytes) {
  const Position root = PositionFromFen(kKiwipete);
  const auto first = RunRoot(root);
  const auto second = RunRoot(root);
  // The byte comparison takes its length from the first run, so the second must have as many rows.
  ASSERT_EQ(first.rows.size(), second.rows.size());
  EXPECT_EQ(
      std::memcmp(first.rows.data(), second.rows.data(), first.rows.size() * sizeof(RampBits)), 0);
}

TEST_F(RootKernel, RootWithoutMovesWritesNothing) {
  // Black is checkmated.
  const auto result = RunRoot(PositionFromFen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"));
  EXPECT_EQ(result.total, 0u);
  EXPECT_TRUE(result.rows.empty());
}

}  // namespace
