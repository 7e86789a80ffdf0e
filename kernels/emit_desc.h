// Descriptor emission: one TemplatedMoveDesc per legal move of every input
// row. The Lo body lives in conveyor_desc and the Hi body in
// conveyor_emit_hi, so each module carries one half of the generator.
#pragma once

#include "kernels/child_callback.h"
#include "kernels/conveyor_counters.h"
#include "kernels/grid_stride.h"
#include "kernels/move_desc.h"
#include "kernels/ramp_bits.h"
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

// Hi: the input rows have white to move.
template <bool Hi>
__device__ __forceinline__ void ConveyorEmitDescImpl(const RampBits* rows, unsigned int n,
                                                     TemplatedMoveDesc* out, unsigned int cap,
                                                     unsigned long long* count) {
  ForEachGridIndex(n, [&](unsigned int i) {
    const Position p = TemplatedUnpackRamp(rows[i]);
    TemplatedRampEmitDescAtomic emit{{}, rows[i], i, out, cap, count};
    TemplatedRampDispatchForEachSide<Hi, TemplatedRampEmitDescAtomic>(p.status, p.board, p.ep_mask,
                                                                      emit);
  });
}
