// The root kernel's placement of ply-2 rows: the children of one ply-1 row
// written to consecutive rows, in the generator's order.
#pragma once

#include "chess/position.h"
#include "kernels/bodies/child_callback.h"
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/layout/ramp_bits.h"
#include "movegen/dispatch.h"

// Writes the children of one ply-1 row to consecutive rows from `index` on.
struct TemplatedRampEmitFat : ForwardingCallback<TemplatedRampEmitFat> {
  RampBits* out;
  unsigned int capacity;
  unsigned int index;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    StoreBelowCapacity(out, index++, capacity,
                       TemplatedPackRamp(child, child_ep, TemplatedStatusByte<S>()));
  }
};

// The children of one ply-1 row whose side to move is White, from row
// `first` of `out` on; the CPU build compiles it once per quarter of the statuses, in the files
// varnock_quarter_instances generates.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedRampEmitRowChildrenQuarter(const Position& p,
                                                                        RampBits* out,
                                                                        unsigned int capacity,
                                                                        unsigned int first) {
  TemplatedRampEmitFat emit{{}, out, capacity, first};
  TemplatedRampDispatchForEachQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, emit);
}

#define VARNOCK_ROOT_EMIT_INSTANCE_AS(kind, white, ep)                                 \
  kind void TemplatedRampEmitRowChildrenQuarter<white, ep>(const Position&, RampBits*, \
                                                           unsigned int, unsigned int);
#if VARNOCK_SHARED_INSTANCES
VARNOCK_FOR_EACH_QUARTER(VARNOCK_ROOT_EMIT_INSTANCE_AS, extern template)
#endif

template <bool White>
__device__ __forceinline__ void TemplatedRampEmitRowChildren(const Position& p, RampBits* out,
                                                             unsigned int capacity,
                                                             unsigned int first) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedRampEmitRowChildrenQuarter<White, decltype(ep)::value>(p, out, capacity, first);
  });
}
