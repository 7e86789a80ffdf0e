// Fused root kernel: one block builds every position two plies below the
// root. Ply 1 stays in shared memory; ply 2 is placed by a prefix sum over
// the ply-1 move counts, so the d2 rows come out in the generator's order,
// the same on every run, each row's children claiming slots from a cursor
// no other thread touches.
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/ramp_emit.h"
#include "kernels/conveyor_kernels.h"
#include "kernels/layout/ramp_bits.h"
#include "movegen/dispatch.h"

namespace {

// No chess position has more than 218 legal moves.
constexpr unsigned int kMaxRootMoves = 256;

}  // namespace

__device__ __forceinline__ unsigned int CountRowMoves(const RampBits& row) {
  const Position p = TemplatedUnpackRamp(row);
  return static_cast<unsigned int>(TemplatedRampDispatchCount(p.status, p.board, p.ep_mask));
}

// The children of one position go to consecutive rows of `out` from *cursor
// on: the cursor is this call's alone, so the side expansion's appending
// body claims them in the generator's order. The root's ply 1 and every
// ply-1 row's children come through here. Like the count above, the body
// behind it is out of line, so the kernel's frame holds none of the
// generator's.
__device__ __forceinline__ void EmitChildren(const Position& p, RampBits* out,
                                             unsigned int capacity, unsigned long long* cursor) {
  if (p.status & status_bits::kWhiteToMove)
    TemplatedRampEmitChildrenAtomic<true>(p, out, capacity, cursor);
  else
    TemplatedRampEmitChildrenAtomic<false>(p, out, capacity, cursor);
}

__global__ void ConveyorFusedRootKernel(Board root, unsigned long long ep_mask,
                                        unsigned char status, RampBits* out, unsigned int capacity,
                                        unsigned long long* counters) {
  __shared__ RampBits d1[kMaxRootMoves];
  __shared__ unsigned long long d1_claims;
  __shared__ unsigned int d1_count;
  __shared__ unsigned int d2_count[kMaxRootMoves];
  __shared__ unsigned int d2_offset[kMaxRootMoves + 1];
  __shared__ unsigned long long d2_cursor[kMaxRootMoves];
  const unsigned int t = threadIdx.x;

  // Collect the root's moves.
  if (t == 0) {
    d1_claims = 0;
    EmitChildren(Position{root, ep_mask, status}, d1, kMaxRootMoves, &d1_claims);
    d1_count = static_cast<unsigned int>(d1_claims < kMaxRootMoves ? d1_claims : kMaxRootMoves);
  }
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
    EmitChildren(TemplatedUnpackRamp(d1[i]), out, capacity, &d2_cursor[i]);
  }
  __syncthreads();

  if (t == 0) counters[kConveyorD2CountWord] = d2_offset[d1_count];
}
