// Move descriptors: every descriptor rebuilds exactly the child the
// generator produced, and emission writes one per legal move.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "kernels/bodies/move_desc.h"
#include "kernels_test_support.h"

namespace {

using kernels_test::Children;
using kernels_test::SamePosition;

// Castling of both colours on both sides, en passant and promotions (also by
// capture) for either side to move.
constexpr const char* kSpecialMoves[] = {
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/8/8/KPp5/8/8/8/7k w - c6 0 1",       "7k/8/8/8/pP6/8/8/K7 b - b3 0 1",
    "1r5k/P7/8/8/8/8/8/K7 w - - 0 1",       "k7/8/8/8/8/8/p7/1R5K b - - 0 1",
};

// What the tree walk has seen, to show every kind of move was exercised.
struct Seen {
  // A flag turns true once a checked move of that colour and kind turns up and is not cleared
  // again, so one record can gather several trees.
  bool kind[2][4] = {};  // [mover is white][DescKind]
  bool double_push[2] = {};
  // Counts paths, not distinct positions: a position reached by two move orders adds two, as a
  // perft count does.
  unsigned long long leaves = 0;
};

// The descriptor comes from comparing the parent row with the finished child, so no move needs to
// be known here; `parent` is the index it should carry.
TemplatedMoveDesc Describe(const RampBits& row, const Position& child, unsigned parent) {
  return TemplatedPackDescFromDelta(row, child.board, child.ep_mask, child.status, parent);
}

// Checks the descriptor of every move of every position down to `depth`
// plies below p.
void CheckTree(const Position& p, int depth, Seen& seen) {
  // Depth 0 counts the position without generating its moves, so a walk of depth 3 checks the
  // moves of plies 1 to 3.
  if (depth == 0) {
    ++seen.leaves;
    return;
  }
  // One packed row serves as the base for both the delta and the rebuild of all children of p.
  const RampBits row = TemplatedPackRamp(p.board, p.ep_mask, p.status);
  const bool white = (p.status & status_bits::kWhiteToMove) != 0;
  for (const Position& child : Children(p)) {
    const TemplatedMoveDesc d = Describe(row, child, 123456789u);
    ASSERT_EQ(d.parent, 123456789u);
    const Position rebuilt = TemplatedApplyDesc(row, d);
    // A fatal assertion returns from this call alone: the subtree below is skipped, while the
    // callers go on with their remaining moves.
    ASSERT_TRUE(SamePosition(rebuilt, child))
        << "status " << int(p.status) << " move " << std::hex << d.move;
    // Bits 15 and 16 of the move hold the kind; a move of 0x10000 gives 2. The mask keeps the
    // index within the four columns.
    seen.kind[white][(d.move >> 15) & 3] = true;
    // A double push is recognised by the en-passant flag it leaves in the child, credited to the
    // side that moved.
    seen.double_push[white] |= (child.status & status_bits::kHasEnPassantPawn) != 0;
    CheckTree(child, depth - 1, seen);
  }
}

class MoveDescriptors : public kernels_test::KernelTest {};

TEST_F(MoveDescriptors, RebuildEveryMoveOfTheCorpusTreesToPlyFour) {
  Seen seen;
  for (const CorpusEntry& e : Corpus()) {
    SCOPED_TRACE(e.id);
    const Position root = ScenarioRoot(e);
    // A record of its own, because the leaf count is compared per entry while `seen` adds up over
    // the whole test.
    Seen tree;
    CheckTree(root, 3, tree);
    // The walk reached every ply-3 position; now every move from them.
    EXPECT_EQ(tree.leaves, e.expected_d3);
    // This walk repeats the first three plies and adds the fourth; its leaf total is not compared.
    CheckTree(root, 4, seen);
  }
  for (const char* fen : kSpecialMoves) {
    SCOPED_TRACE(fen);
    CheckTree(PositionFromFen(fen), 3, seen);
  }
  for (int white = 0; white < 2; ++white) {
    // The message is two digits, colour then kind: "02" means black never made a move of kind 2.
    for (int kind = 0; kind < 4; ++kind) EXPECT_TRUE(seen.kind[white][kind]) << white << kind;
    EXPECT_TRUE(seen.double_push[white]);
  }
}

TEST_F(MoveDescriptors, SpecialMovesRebuildTheExpectedBoards) {
  struct Case {
    const char* parent;
    const char* child;
  };
  // The children are written by hand, so the expected result does not come from the generator. In
  // the first en-passant case b5 and c5 empty and c6 fills: three squares change, one of them
  // neither origin nor target.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"8/8/8/KPp5/8/8/8/7k w - c6 0 1", "8/8/2P5/K7/8/8/8/7k b - - 0 1"},
      {"7k/8/8/8/pP6/8/8/K7 b - b3 0 1", "7k/8/8/8/8/1p6/8/K7 w - - 0 1"},
      {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "1N5k/8/8/8/8/8/8/K7 b - - 0 1"},
      {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "Rr5k/8/8/8/8/8/8/K7 b - - 0 1"},
      {"k7/8/8/8/8/8/p7/1R5K b - - 0 1", "k7/8/8/8/8/8/8/1q5K w - - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    const Position parent = PositionFromFen(c.parent);
    const Position expected = PositionFromFen(c.child);
    const RampBits row = TemplatedPackRamp(parent.board, parent.ep_mask, parent.status);
    const std::vector<Position> children = Children(parent);
    // Matching on the board alone picks out the move; differences in the remaining state are left
    // to SamePosition.
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const Position& ch) { return ch.board == expected.board; });
    // Must stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(it, children.end());
    EXPECT_TRUE(SamePosition(TemplatedApplyDesc(row, Describe(row, *it, 0)), expected));
  }
}

// Emission on single rows of either side: one descriptor per legal move, the
// same set the host derives (order aside).
TEST_F(MoveDescriptors, EmissionWritesOneDescriptorPerMove) {
  for (const char* fen : kSpecialMoves) {
    SCOPED_TRACE(fen);
    const Position p = PositionFromFen(fen);
    // Three equal rows yield the same moves, so just the parent index tells their descriptors
    // apart. They also share the side to move, which one kernel launch relies on.
    const std::vector<RampBits> rows(3, TemplatedPackRamp(p.board, p.ep_mask, p.status));
    std::vector<std::tuple<unsigned, unsigned>> expected;
    for (unsigned i = 0; i < rows.size(); ++i) {
      for (const Position& child : Children(p)) {
        const TemplatedMoveDesc d = Describe(rows[i], child, i);
        expected.emplace_back(d.parent, d.move);
      }
    }
    // Exactly as many slots as expected descriptors, and the same number is passed as the
    // capacity.
    std::vector<TemplatedMoveDesc> out(expected.size());
    unsigned long long count = 0;
    const bool white = (p.status & status_bits::kWhiteToMove) != 0;
    gpu::Launch(white ? ConveyorEmitDescHiKernel : ConveyorEmitDescLoKernel,
                kernels_test::WaveGrid(rows.size()), kernels_test::kBlock, rows.data(), 3u,
                out.data(), static_cast<unsigned>(out.size()), &count);
    // Checked before the contents, so that unwritten zeroed slots are not compared as if they were
    // output.
    ASSERT_EQ(count, expected.size());
    std::vector<std::tuple<unsigned, unsigned>> got;
    for (const TemplatedMoveDesc& d : out) got.emplace_back(d.parent, d.move);
    // Sorted vectors keep duplicates, so a descriptor written twice in place of a missing one
    // still shows as a difference.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
