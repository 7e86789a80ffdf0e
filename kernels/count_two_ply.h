// Counting two plies below a row without storing either: the body of the
// two-ply counting kernels.
#pragma once

#include "chess/position.h"
#include "kernels/child_callback.h"
#include "movegen/dispatch.h"

// Counts each child's replies without building them. One object serves all
// rows of a thread, so its sums run across rows.
//
// Add itself is inlined into the enumeration; the count it calls is one
// out-of-line copy per status (see TemplatedLocalCountAt), so the dozens of
// call sites in each of the generator's specialisations stay small. The
// count reads the child where the generator built it, without a copy.
struct ConveyorCountTwoPlyReplies : ForwardingCallback<ConveyorCountTwoPlyReplies> {
  unsigned long long children = 0;
  unsigned long long replies = 0;
  unsigned long long childless = 0;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    const unsigned long long r = TemplatedLocalCountAt<S>(child, child_ep);
    ++children;
    replies += r;
    childless += r == 0;
  }
};

// The children of one row whose side to move is White, and their replies,
// added to `sums`. The CPU build compiles it once, in count_two_ply_*.cpp.
template <bool White>
__device__ VARNOCK_SHARED_BODY void TemplatedCountTwoPlyRow(const Position& p,
                                                            ConveyorCountTwoPlyReplies& sums) {
  TemplatedRampDispatchForEachSide<White, ConveyorCountTwoPlyReplies>(p.status, p.board, p.ep_mask,
                                                                      sums);
}

#define VARNOCK_COUNT_TWO_PLY_INSTANCE_AS(kind, white) \
  kind void TemplatedCountTwoPlyRow<white>(const Position&, ConveyorCountTwoPlyReplies&);
#if VARNOCK_SHARED_INSTANCES
VARNOCK_COUNT_TWO_PLY_INSTANCE_AS(extern template, false)
VARNOCK_COUNT_TWO_PLY_INSTANCE_AS(extern template, true)
#endif
