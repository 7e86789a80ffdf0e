// Counting three plies below a row without storing any of them: each child
// is counted two plies deep where the generator built it.
#pragma once

#include "kernels/bodies/child_callback.h"
#include "movegen/two_ply_count.h"

// The two-ply count of one child, kept out of line in every build: inlined
// into each of the enumeration's call sites in every status of the row, it
// would multiply the generator's code by itself.
template <bool White>
__device__ VARNOCK_NOINLINE void TemplatedCountTwoPlyChild(const Board& child,
                                                           unsigned long long child_ep,
                                                           unsigned char status,
                                                           TwoPlySums& sums) {
  TemplatedTwoPlyCount<White>(Position{child, child_ep, status}, sums);
}

// Sends every child of a row on to the two-ply count; one object serves all
// rows of a thread, so its sums run across rows.
template <bool ChildWhite>
struct ConveyorCountThreePlyReplies : ForwardingCallback<ConveyorCountThreePlyReplies<ChildWhite>> {
  TwoPlySums below;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    TemplatedCountTwoPlyChild<ChildWhite>(child, child_ep, TemplatedStatusByte<S>(), below);
  }
};

// The paths three plies below one row whose side to move is White, added
// to `sums.below.replies`; compiled once per quarter of the statuses, in
// the modules varnock_quarter_instances generates.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedCountThreePlyRowQuarter(
    const Position& p, ConveyorCountThreePlyReplies<!White>& sums) {
  TemplatedRampDispatchForEachQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, sums);
}

#define VARNOCK_COUNT_THREE_PLY_INSTANCE_AS(kind, white, ep)        \
  kind __device__ void TemplatedCountThreePlyRowQuarter<white, ep>( \
      const Position&, ConveyorCountThreePlyReplies<!(white)>&);
VARNOCK_FOR_EACH_QUARTER(VARNOCK_COUNT_THREE_PLY_INSTANCE_AS, extern template)

template <bool White>
__device__ __forceinline__ void TemplatedCountThreePlyRow(
    const Position& p, ConveyorCountThreePlyReplies<!White>& sums) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedCountThreePlyRowQuarter<White, decltype(ep)::value>(p, sums);
  });
}
