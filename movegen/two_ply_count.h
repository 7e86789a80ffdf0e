// Counting two plies below a position without storing either: the body of
// the two-ply counting kernels and of host perft's last two plies.
#pragma once

#include "chess/position.h"
#include "movegen/dispatch.h"
#include "movegen/two_ply_sums.h"

// The children of a position whose side to move is White, and their
// replies, added to `sums`; compiled once per quarter of the statuses, in
// the modules varnock_quarter_instances generates, and every caller shares
// them.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedTwoPlyCountQuarter(const Position& p,
                                                                TwoPlySums& sums) {
  TemplatedRampDispatchReplyCountQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, sums);
}

#define VARNOCK_TWO_PLY_COUNT_INSTANCE_AS(kind, white, ep) \
  kind __device__ void TemplatedTwoPlyCountQuarter<white, ep>(const Position&, TwoPlySums&);
VARNOCK_FOR_EACH_QUARTER(VARNOCK_TWO_PLY_COUNT_INSTANCE_AS, extern template)

template <bool White>
__device__ __forceinline__ void TemplatedTwoPlyCount(const Position& p, TwoPlySums& sums) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedTwoPlyCountQuarter<White, decltype(ep)::value>(p, sums);
  });
}
