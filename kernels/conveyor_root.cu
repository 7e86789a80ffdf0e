// Fused root kernel: one block builds every position two plies below the
// root. Ply 1 stays in shared memory; ply 2 is placed by a prefix sum over
// the ply-1 move counts, so the d2 rows come out in the generator's order,
// the same on every run, without any atomic.
#include "kernels/bodies/child_callback.h"
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/ramp_emit.h"
#include "kernels/conveyor_kernels.h"
#include "kernels/layout/ramp_bits.h"
#include "movegen/dispatch.h"

namespace {

// No chess position has more than 218 legal moves.
constexpr unsigned int kMaxRootMoves = 256;

}  // namespace

// Appends each child of the root to the block's ply-1 rows.
struct TemplatedRampCollect : ForwardingCallback<TemplatedRampCollect> {
  RampBits* d1;
  unsigned int* d1_count;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    if (*d1_count < kMaxRootMoves) {
      d1[(*d1_count)++] = TemplatedPackRamp(child, child_ep, TemplatedStatusByte<S>());
    }
  }
};

// The three generator calls of the kernel, each out of line: every one
// expands into dozens of specialisations, and kept apart their frames
// overlap instead of adding up in the kernel's.
__device__ VARNOCK_NOINLINE void CollectRootMoves(const Board& root, unsigned long long ep_mask,
                                                  unsigned char status, RampBits* d1,
                                                  unsigned int* d1_count) {
  *d1_count = 0;
  TemplatedRampCollect collect{{}, d1, d1_count};
  TemplatedRampDispatchForEach<TemplatedRampCollect>(status, root, ep_mask, collect);
}

__device__ VARNOCK_NOINLINE unsigned int CountRowMoves(const RampBits& row) {
  const Position p = TemplatedUnpackRamp(row);
  return static_cast<unsigned int>(TemplatedRampDispatchCount(p.status, p.board, p.ep_mask));
}

// The children of one ply-1 row go to consecutive rows from *cursor on: the
// cursor is the row's alone, so the appends of the side expansion's body
// claim them in the generator's order.
__device__ VARNOCK_NOINLINE void EmitRowChildren(const RampBits& row, RampBits* out,
                                                 unsigned int capacity,
                                                 unsigned long long* cursor) {
  const Position p = TemplatedUnpackRamp(row);
  if (p.status & status_bits::kWhiteToMove)
    TemplatedRampEmitChildrenAtomic<true>(p, out, capacity, cursor);
  else
    TemplatedRampEmitChildrenAtomic<false>(p, out, capacity, cursor);
}

__global__ void ConveyorFusedRootKernel(Board root, unsigned long long ep_mask,
                                        unsigned char status, RampBits* out, unsigned int capacity,
                                        unsigned long long* counters) {
  __shared__ RampBits d1[kMaxRootMoves];
  __shared__ unsigned int d1_count;
  __shared__ unsigned int d2_count[kMaxRootMoves];
  __shared__ unsigned int d2_offset[kMaxRootMoves + 1];
  __shared__ unsigned long long d2_cursor[kMaxRootMoves];
  const unsigned int t = threadIdx.x;

  // Collect the root's moves.
  if (t == 0) CollectRootMoves(root, ep_mask, status, d1, &d1_count);
  __syncthreads();

  // Count the moves of every ply-1 position.
  for (unsigned int i = t; i < d1_count; i += blockDim.x) d2_count[i] = CountRowMoves(d1[i]);
  __syncthreads();

  // Exclusive prefix sum: the first d2 row of each ply-1 position.
  if (t == 0) {
    d2_offset[0] = 0;
    for (unsigned int i = 0; i < d1_count; ++i) d2_offset[i + 1] = d2_offset[i] + d2_count[i];
  }
  __syncthreads();

  // Emit every ply-1 position's children into its own range of d2.
  for (unsigned int i = t; i < d1_count; i += blockDim.x) {
    d2_cursor[i] = d2_offset[i];
    EmitRowChildren(d1[i], out, capacity, &d2_cursor[i]);
  }
  __syncthreads();

  if (t == 0) counters[kConveyorD2CountWord] = d2_offset[d1_count];
}
