// The wave kernels on the start position's ply-3 frontier (black to move):
// move counting, descriptor emission, reply counting, the advance to ply 5
// and the direct two-ply count.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/bodies/move_desc.h"
#include "kernels_test_support.h"

namespace {

using kernels_test::kBlock;
using kernels_test::WaveGrid;

// Runs the wave kernels on one shared frontier, the 8902 positions three plies below the start
// position, and compares their counters with the known move counts of the deeper plies. Ply 5 is
// reached in two ways that must agree: directly with the two-ply count, or by emitting move
// descriptors and then counting replies to them or advancing them into new rows. Descriptors refer
// to their parent by index, so they are meaningful only together with the frontier they came from.
// The remaining tests cover capacity limits, empty input, accumulation and positions without
// moves.
constexpr unsigned long long kPly4 = 197281;
constexpr unsigned long long kPly5 = 4865609;
constexpr unsigned long long kPly6 = 119060324;
constexpr unsigned long long kPly4Checkmates = 8;

// The four device counters of a wave.
struct Counters {
  // Kernels add to these values, so they must start at zero. The level that terminal refers to
  // depends on the kernel: CountMoves counts input rows without moves there, while the two-ply
  // count puts those in parent_terminal and uses terminal for their children without replies.
  unsigned long long total = 0, terminal = 0, intermediate = 0, parent_terminal = 0;
};

class WaveKernels : public kernels_test::KernelTest {
 protected:
  // Hides the base class's function of the same name, so it has to call it. The tables must exist
  // before Ply3Frontier runs its kernels.
  static void SetUpTestSuite() {
    KernelTest::SetUpTestSuite();
    frontier_ = new std::vector<RampBits>(kernels_test::Ply3Frontier(
        PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")));
  }
  static void TearDownTestSuite() {
    delete frontier_;
    frontier_ = nullptr;
  }

  static unsigned Size(const std::vector<RampBits>& rows) {
    return static_cast<unsigned>(rows.size());
  }

  void CountMoves(const std::vector<RampBits>& rows, Counters& c) {
    gpu::Launch(ConveyorCountMovesKernel, WaveGrid(rows.size()), kBlock, rows.data(), Size(rows),
                &c.total, &c.terminal);
  }

  // The kernel takes the counter of the first ply before that of the second, hence intermediate
  // ahead of total.
  void CountTwoPlyLo(const std::vector<RampBits>& rows, Counters& c) {
    gpu::Launch(ConveyorCountTwoPlyLoKernel, WaveGrid(rows.size()), kBlock, rows.data(), Size(rows),
                &c.intermediate, &c.total, &c.parent_terminal, &c.terminal);
  }

  // Emits the frontier's descriptors (black to move: the Lo kernel) into a
  // buffer of `rows` slots under `cap`; returns the count.
  unsigned long long EmitLo(std::vector<TemplatedMoveDesc>& out, unsigned cap) {
    // Starts at zero on each call, so the result belongs to this launch alone. It counts the moves
    // found, which can exceed cap.
    unsigned long long count = 0;
    gpu::Launch(ConveyorEmitDescLoKernel, WaveGrid(frontier_->size()), kBlock, frontier_->data(),
                Size(*frontier_), out.data(), cap, &count);
    return count;
  }

  void CountReplies(const std::vector<TemplatedMoveDesc>& d, unsigned n, Counters& c) {
    gpu::Launch(ConveyorCountDescRepliesKernel, WaveGrid(n), kBlock, frontier_->data(), d.data(), n,
                &c.total, &c.terminal);
  }

  // The positions after the descriptors' moves have white to move: Hi.
  unsigned long long AdvanceHi(const std::vector<TemplatedMoveDesc>& d, unsigned n,
                               std::vector<RampBits>& out, unsigned cap) {
    unsigned long long count = 0;
    gpu::Launch(ConveyorAdvanceDescHiKernel, WaveGrid(n), kBlock, frontier_->data(), d.data(), n,
                out.data(), cap, &count);
    return count;
  }

  // The buffer has exactly one slot per ply-4 position. The check is an EXPECT because gtest's
  // fatal assertions need a function returning void.
  std::vector<TemplatedMoveDesc> AllDescriptors() {
    std::vector<TemplatedMoveDesc> d(kPly4);
    EXPECT_EQ(EmitLo(d, static_cast<unsigned>(d.size())), kPly4);
    return d;
  }

  static std::vector<RampBits>* frontier_;
};

std::vector<RampBits>* WaveKernels::frontier_ = nullptr;

TEST_F(WaveKernels, CountMovesCountsPlyFour) {
  ASSERT_EQ(frontier_->size(), 8902u);
  Counters c;
  CountMoves(*frontier_, c);
  EXPECT_EQ(c.total, kPly4);
  // No position at ply 3 is without a move; the first mates from the start position appear at ply
  // 4.
  EXPECT_EQ(c.terminal, 0u);
}

TEST_F(WaveKernels, TwoPlyCountReachesPlyFive) {
  Counters c;
  CountTwoPlyLo(*frontier_, c);
  EXPECT_EQ(c.intermediate, kPly4);
  EXPECT_EQ(c.total, kPly5);
  EXPECT_EQ(c.parent_terminal, 0u);
  EXPECT_EQ(c.terminal, kPly4Checkmates);
}

TEST_F(WaveKernels, DescriptorRepliesMatchTheTwoPlyCount) {
  const std::vector<TemplatedMoveDesc> d = AllDescriptors();
  // A parent is a row number in the frontier that CountReplies passes along with the descriptors,
  // so it has to be below 8902.
  for (const TemplatedMoveDesc& desc : d) ASSERT_LT(desc.parent, frontier_->size());
  Counters c;
  CountReplies(d, static_cast<unsigned>(d.size()), c);
  EXPECT_EQ(c.total, kPly5);
  EXPECT_EQ(c.terminal, kPly4Checkmates);
}

// Rows written by the advance are checked through their own moves: ply 6.
TEST_F(WaveKernels, AdvanceMaterialisesPlyFive) {
  const std::vector<TemplatedMoveDesc> d = AllDescriptors();
  std::vector<RampBits> next(kPly5);
  EXPECT_EQ(AdvanceHi(d, static_cast<unsigned>(d.size()), next, Size(next)), kPly5);
  // White moves first from the start position, so after five plies it is Black's turn and the bit
  // must be clear.
  for (const RampBits& row : next) ASSERT_FALSE(row.status & status_bits::kWhiteToMove);
  // More rows than the 4096-block grid has threads.
  ASSERT_GT(next.size(), 4096u * 256u);
  Counters c;
  CountMoves(next, c);
  EXPECT_EQ(c.total, kPly6);
}

TEST_F(WaveKernels, CapacityBelowTheOutputWritesExactlyCap) {
  const TemplatedMoveDesc desc_sentinel{0xa5a5a5a5u, 0xa5a5a5a5u};
  // The 64 slots after the cap of 1000 catch writes beyond it.
  std::vector<TemplatedMoveDesc> d(1064, desc_sentinel);
  EXPECT_EQ(EmitLo(d, 1000), kPly4);
  for (std::size_t i = 0; i < d.size(); ++i) {
    const bool untouched = std::memcmp(&d[i], &desc_sentinel, sizeof desc_sentinel) == 0;
    // Checks both sides of the cap: slots 0 to 999 must be filled without gaps, the rest left
    // alone. A real descriptor cannot equal the sentinel, whose parent is far above the frontier's
    // 8902 rows.
    ASSERT_EQ(untouched, i >= 1000) << "slot " << i;
  }

  RampBits row_sentinel;
  std::memset(&row_sentinel, 0xa5, sizeof row_sentinel);
  std::vector<RampBits> rows(1064, row_sentinel);
  const unsigned long long replies = AdvanceHi(d, 1000, rows, 1000);
  Counters c;
  // Counts replies to the same 1000 descriptors with another kernel, so the expected number does
  // not depend on which moves made it into the buffer.
  CountReplies(d, 1000, c);
  EXPECT_EQ(replies, c.total);
  // Without more than 1000 replies the row capacity would not be put to the test.
  EXPECT_GT(replies, 1000u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool untouched = std::memcmp(&rows[i], &row_sentinel, sizeof row_sentinel) == 0;
    ASSERT_EQ(untouched, i >= 1000) << "row " << i;
  }
}

TEST_F(WaveKernels, NoItemsLeaveCountersAndBuffersUntouched) {
  const std::vector<RampBits> none;
  Counters c;
  CountMoves(none, c);
  CountTwoPlyLo(none, c);
  std::vector<TemplatedMoveDesc> d(4, TemplatedMoveDesc{7, 7});
  unsigned long long count = 0;
  // Launched directly because EmitLo passes the size of the whole frontier, and this needs a count
  // of zero.
  gpu::Launch(ConveyorEmitDescLoKernel, WaveGrid(0), kBlock, frontier_->data(), 0u, d.data(), 4u,
              &count);
  CountReplies(d, 0, c);
  std::vector<RampBits> rows(4);
  count += AdvanceHi(d, 0, rows, 4);
  EXPECT_EQ(c.total + c.terminal + c.intermediate + c.parent_terminal + count, 0u);
  // Each descriptor was filled with 7 and 7, so an untouched one still sums to 14.
  for (const TemplatedMoveDesc& desc : d) EXPECT_EQ(desc.parent + desc.move, 14u);
  for (const RampBits& row : rows) EXPECT_EQ(row.status, 0);
}

TEST_F(WaveKernels, CountersAccumulateUntilCleared) {
  Counters c;
  CountMoves(*frontier_, c);
  CountMoves(*frontier_, c);
  // Two runs into the same counters give 2 * 197281 = 394562, so a caller that wants one run's
  // figures has to clear them in between.
  EXPECT_EQ(c.total, 2 * kPly4);
  Counters two;
  CountTwoPlyLo(*frontier_, two);
  CountTwoPlyLo(*frontier_, two);
  EXPECT_EQ(two.intermediate, 2 * kPly4);
  EXPECT_EQ(two.total, 2 * kPly5);
  EXPECT_EQ(two.terminal, 2 * kPly4Checkmates);
}

// Rows without a move (checkmated, stalemated) and a row one of whose moves
// mates (Rh1-h8), against the generator run directly on the host.
TEST_F(WaveKernels, PositionsWithoutMovesAreCountedAsTerminal) {
  std::vector<RampBits> rows;
  Counters expected;
  for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                          "K7/8/1k6/8/8/8/8/7r b - - 0 1"}) {
    const Position p = PositionFromFen(fen);
    rows.push_back(TemplatedPackRamp(p.board, p.ep_mask, p.status));
    const std::vector<Position> children = kernels_test::Children(p);
    expected.intermediate += children.size();
    expected.parent_terminal += children.empty();
    for (const Position& c : children) {
      const unsigned long long r = HostMoveCount(c);
      // A child without replies adds nothing to the total and one to terminal, as the mate after
      // Rh1-h8 does.
      expected.total += r;
      expected.terminal += r == 0;
    }
  }
  // Checks the reference figures first: the mated and the stalemated row have no moves, the third
  // row has some.
  ASSERT_EQ(expected.parent_terminal, 2u);
  ASSERT_GE(expected.terminal, 1u);

  Counters moves;
  CountMoves(rows, moves);
  EXPECT_EQ(moves.total, expected.intermediate);
  // Here terminal means the input rows themselves, so it matches parent_terminal of the two-ply
  // count and not its terminal.
  EXPECT_EQ(moves.terminal, 2u);
  Counters two;
  CountTwoPlyLo(rows, two);
  EXPECT_EQ(two.intermediate, expected.intermediate);
  EXPECT_EQ(two.total, expected.total);
  EXPECT_EQ(two.parent_terminal, 2u);
  EXPECT_EQ(two.terminal, expected.terminal);
}

}  // namespace
