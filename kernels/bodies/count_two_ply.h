// Counting two plies below a row without storing either: the body of the
// two-ply counting kernels.
#pragma once

#include "chess/position.h"
#include "movegen/dispatch.h"

// Sums the reply counts of every child. One object serves all rows of a
// thread, so its sums run across rows.
struct ConveyorCountTwoPlyReplies {
  unsigned long long children = 0;
  unsigned long long replies = 0;
  unsigned long long childless = 0;

  __device__ __forceinline__ void AddReplies(unsigned long long r) {
    ++children;
    replies += r;
    childless += r == 0;
  }
};

// The children of one row whose side to move is White, and their replies,
// added to `sums`; the CPU build compiles it once per quarter of the statuses, in the files
// varnock_quarter_instances generates.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedCountTwoPlyRowQuarter(
    const Position& p, ConveyorCountTwoPlyReplies& sums) {
  TemplatedRampDispatchReplyCountQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, sums);
}

#define VARNOCK_COUNT_TWO_PLY_INSTANCE_AS(kind, white, ep) \
  kind void TemplatedCountTwoPlyRowQuarter<white, ep>(const Position&, ConveyorCountTwoPlyReplies&);
#if VARNOCK_SHARED_INSTANCES
VARNOCK_FOR_EACH_QUARTER(VARNOCK_COUNT_TWO_PLY_INSTANCE_AS, extern template)
#endif

template <bool White>
__device__ __forceinline__ void TemplatedCountTwoPlyRow(const Position& p,
                                                        ConveyorCountTwoPlyReplies& sums) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedCountTwoPlyRowQuarter<White, decltype(ep)::value>(p, sums);
  });
}
