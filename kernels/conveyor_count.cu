// Counting kernels: legal moves of a frontier, the replies of every
// descriptor's position, and two plies beyond a frontier, none of them
// writing a position. Each thread sums over all its rows and adds to the
// device counters once, at the end.
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels/bodies/move_desc.h"
#include "kernels/conveyor_kernels.h"
#include "kernels/layout/ramp_bits.h"
#include "movegen/dispatch.h"
#include "movegen/two_ply_count.h"

namespace {

// total += legal moves of position_of(i) over this thread's indices in
// [0, n); terminal += positions without one.
template <class PositionOf>
__device__ __forceinline__ void CountLegalMoves(unsigned int n, PositionOf position_of,
                                                unsigned long long* total,
                                                unsigned long long* terminal) {
  unsigned long long moves = 0;
  unsigned long long dead = 0;
  ForEachGridIndex(n, [&](unsigned int i) {
    const Position p = position_of(i);
    const unsigned long long m = TemplatedRampDispatchCount(p.status, p.board, p.ep_mask);
    moves += m;
    dead += m == 0;
  });
  AddToCounter(total, moves);
  AddToCounter(terminal, dead);
}

}  // namespace

// Hi: the rows have white to move.
template <bool Hi>
__device__ void ConveyorCountTwoPlyImpl(const RampBits* rows, unsigned int n,
                                        unsigned long long* intermediate, unsigned long long* total,
                                        unsigned long long* parent_terminal,
                                        unsigned long long* terminal) {
  TwoPlySums sums;
  unsigned long long dead_rows = 0;
  ForEachGridRow(rows, n, [&](unsigned int i) {
    const Position p = TemplatedUnpackRamp(rows[i]);
    const unsigned long long before = sums.children;
    TemplatedTwoPlyCount<Hi>(p, sums);
    dead_rows += sums.children == before;
  });
  AddToCounter(intermediate, sums.children);
  AddToCounter(total, sums.replies);
  AddToCounter(parent_terminal, dead_rows);
  AddToCounter(terminal, sums.childless);
}

__global__ void ConveyorCountMovesKernel(const RampBits* rows, unsigned int n,
                                         unsigned long long* total, unsigned long long* terminal) {
  CountLegalMoves(
      n, [rows](unsigned int i) { return TemplatedUnpackRamp(rows[i]); }, total, terminal);
}

__global__ void ConveyorCountTwoPlyLoKernel(const RampBits* rows, unsigned int n,
                                            unsigned long long* intermediate,
                                            unsigned long long* total,
                                            unsigned long long* parent_terminal,
                                            unsigned long long* terminal) {
  ConveyorCountTwoPlyImpl<false>(rows, n, intermediate, total, parent_terminal, terminal);
}

__global__ void ConveyorCountTwoPlyHiKernel(const RampBits* rows, unsigned int n,
                                            unsigned long long* intermediate,
                                            unsigned long long* total,
                                            unsigned long long* parent_terminal,
                                            unsigned long long* terminal) {
  ConveyorCountTwoPlyImpl<true>(rows, n, intermediate, total, parent_terminal, terminal);
}

__global__ void ConveyorCountDescRepliesKernel(const RampBits* parents,
                                               const TemplatedMoveDesc* descriptors, unsigned int n,
                                               unsigned long long* total,
                                               unsigned long long* terminal) {
  CountLegalMoves(
      n,
      [parents, descriptors](unsigned int j) { return DescribedPosition(parents, descriptors, j); },
      total, terminal);
}
