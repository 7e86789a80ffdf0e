// Writing the children of many positions as frontier rows, each claiming its
// slot with one atomic add: the side expansion, the descriptor advance, and
// the root kernel's ply 2 (there each ply-1 row has a cursor of its own).
#pragma once

#include "kernels/bodies/child_callback.h"
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels/layout/ramp_bits.h"
#include "movegen/dispatch.h"

// Appends every child it is given to `out` under the capacity rule.
struct TemplatedRampEmitFatAtomic : ForwardingCallback<TemplatedRampEmitFatAtomic> {
  RampBits* out;
  unsigned int capacity;
  unsigned long long* counter;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    AppendBelowCapacity(out, capacity, counter,
                        TemplatedPackRamp(child, child_ep, TemplatedStatusByte<S>()));
  }
};

// Appends the children of one position whose side to move is White. The
// side expansion, the descriptor advance and the root kernel call it, out
// of line: it is compiled once per quarter of the statuses, in the modules
// varnock_quarter_instances generates.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedRampEmitChildrenAtomicQuarter(
    const Position& p, RampBits* out, unsigned int capacity, unsigned long long* counter) {
  TemplatedRampEmitFatAtomic emit{{}, out, capacity, counter};
  TemplatedRampDispatchForEachQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, emit);
}

#define VARNOCK_RAMP_EMIT_INSTANCE_AS(kind, white, ep)                    \
  kind __device__ void TemplatedRampEmitChildrenAtomicQuarter<white, ep>( \
      const Position&, RampBits*, unsigned int, unsigned long long*);
VARNOCK_FOR_EACH_QUARTER(VARNOCK_RAMP_EMIT_INSTANCE_AS, extern template)

template <bool White>
__device__ __forceinline__ void TemplatedRampEmitChildrenAtomic(const Position& p, RampBits* out,
                                                                unsigned int capacity,
                                                                unsigned long long* counter) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedRampEmitChildrenAtomicQuarter<White, decltype(ep)::value>(p, out, capacity, counter);
  });
}

// For every index i in [0, n): the children of position_of(i), whose side to
// move is White, appended to `out`.
template <bool White, class PositionOf>
__device__ __forceinline__ void EmitChildRowsAtomic(unsigned int n, PositionOf position_of,
                                                    RampBits* out, unsigned int capacity,
                                                    unsigned long long* counter) {
  ForEachGridIndex(n, [&](unsigned int i) {
    TemplatedRampEmitChildrenAtomic<White>(position_of(i), out, capacity, counter);
  });
}
