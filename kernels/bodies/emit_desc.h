// Descriptor emission: one TemplatedMoveDesc per legal move of every input
// row. The Lo kernel lives in conveyor_desc and the Hi kernel in
// conveyor_emit_hi; the body is compiled once per quarter of the statuses,
// in the modules varnock_quarter_instances generates.
#pragma once

#include "kernels/bodies/child_callback.h"
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels/bodies/move_desc.h"
#include "kernels/layout/ramp_bits.h"
#include "movegen/dispatch.h"

// Appends the descriptor of every child of one parent row.
struct TemplatedRampEmitDescAtomic : ForwardingCallback<TemplatedRampEmitDescAtomic> {
  const RampBits& parent;
  unsigned int parent_index;
  TemplatedMoveDesc* out;
  unsigned int capacity;
  unsigned long long* count;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    AppendBelowCapacity(out, capacity, count,
                        TemplatedPackDescFromDelta(parent, child, child_ep,
                                                   TemplatedStatusByte<S>(), parent_index));
  }
};

// The descriptors of one row's children, the row's side to move White.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedEmitDescChildrenQuarter(
    const Position& p, TemplatedRampEmitDescAtomic& emit) {
  TemplatedRampDispatchForEachQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, emit);
}

#define VARNOCK_EMIT_DESC_INSTANCE_AS(kind, white, ep)                              \
  kind __device__ void TemplatedEmitDescChildrenQuarter<white, ep>(const Position&, \
                                                                   TemplatedRampEmitDescAtomic&);
VARNOCK_FOR_EACH_QUARTER(VARNOCK_EMIT_DESC_INSTANCE_AS, extern template)

// Hi: the input rows have white to move.
template <bool Hi>
__device__ __forceinline__ void ConveyorEmitDescImpl(const RampBits* rows, unsigned int n,
                                                     TemplatedMoveDesc* out, unsigned int cap,
                                                     unsigned long long* count) {
  ForEachGridIndex(n, [&](unsigned int i) {
    const Position p = TemplatedUnpackRamp(rows[i]);
    TemplatedRampEmitDescAtomic emit{{}, rows[i], i, out, cap, count};
    WithEnPassantFlag(p.status, [&](auto ep) {
      TemplatedEmitDescChildrenQuarter<Hi, decltype(ep)::value>(p, emit);
    });
  });
}
