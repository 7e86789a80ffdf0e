// Counting the last plies below a merged level: each row's count is
// computed once and credited to the root moves of its path entries,
// multiplied by their paths.
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/count_three_ply.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels/bodies/merge_insert.h"
#include "kernels/merge_kernels.h"

namespace {

// Adds high 2^64 + low to the 128-bit counter of two words at `words`, low
// word first. Each adder carries its own overflow of the low word into the
// high one, so the pair is exact whatever the order of the adds.
__device__ __forceinline__ void AddWide(unsigned long long* words, unsigned long long low,
                                        unsigned long long high) {
  if (low != 0) high += atomicAdd(&words[0], low) + low < low;
  if (high != 0) atomicAdd(&words[1], high);
}

// totals[2r], totals[2r + 1] += paths from root r: count(row) for every
// path from r to each row at places [first, first + n) of the level's
// order, count(row) the paths of the last plies below it. The block sums in
// shared memory first, so the device counters see one add per block and
// root.
template <class CountOf>
__device__ __forceinline__ void CreditRoots(const MergeLevel& level, unsigned int first,
                                            unsigned int n, unsigned int roots,
                                            unsigned long long* totals, CountOf count_of) {
  __shared__ unsigned long long block_totals[2 * kMaxMergeRoots];
  for (unsigned k = threadIdx.x; k < 2 * roots; k += blockDim.x) block_totals[k] = 0;
  __syncthreads();
  const auto ahead = [&](unsigned int j) { PrefetchRowAt(level, first + j); };
  ForEachGridIndexAhead(n, ahead, [&](unsigned int i) {
    const unsigned long long row = level.order[first + i];
    const unsigned long long head = level.heads[row];
    // The row's entries lie anywhere; its first comes while the row is counted.
    if (head != kNoPathEntry) PrefetchForRead(&level.entries[head], sizeof(PathEntry));
    const unsigned long long count = count_of(TemplatedUnpackRamp(level.rows[row]));
    if (count == 0) return;
    for (unsigned long long e = head; e != kNoPathEntry; e = level.entries[e].next) {
      const unsigned long long paths = level.entries[e].paths;
      AddWide(&block_totals[2 * EntryRoot(level.entries[e].key)], paths * count,
              __umul64hi(paths, count));
    }
  });
  __syncthreads();
  for (unsigned r = threadIdx.x; r < roots; r += blockDim.x)
    AddWide(&totals[2 * r], block_totals[2 * r], block_totals[2 * r + 1]);
}

}  // namespace

__global__ void ConveyorCreditMovesKernel(MergeLevel level, unsigned int first, unsigned int n,
                                          unsigned int roots, unsigned long long* totals) {
  CreditRoots(level, first, n, roots, totals, [](const Position& p) -> unsigned long long {
    return TemplatedRampDispatchCount(p.status, p.board, p.ep_mask);
  });
}

template <bool Hi>
__device__ void ConveyorCreditTwoPlyImpl(const MergeLevel& level, unsigned int first,
                                         unsigned int n, unsigned int roots,
                                         unsigned long long* totals) {
  CreditRoots(level, first, n, roots, totals, [](const Position& p) {
    TwoPlySums sums;
    TemplatedTwoPlyCount<Hi>(p, sums);
    return sums.replies;
  });
}

template <bool Hi>
__device__ void ConveyorCreditThreePlyImpl(const MergeLevel& level, unsigned int first,
                                           unsigned int n, unsigned int roots,
                                           unsigned long long* totals,
                                           const TwoPlyCountCache& cache) {
  CreditRoots(level, first, n, roots, totals, [&](const Position& p) {
    ConveyorCountThreePlyReplies<!Hi> sums;
    sums.cache = cache;
    TemplatedVisitChildren<Hi>(p, sums);
    sums.Finish();
    return sums.below.replies;
  });
}

__global__ void ConveyorCreditThreePlyLoKernel(MergeLevel level, unsigned int first, unsigned int n,
                                               unsigned int roots, unsigned long long* totals,
                                               TwoPlyCountCache cache) {
  ConveyorCreditThreePlyImpl<false>(level, first, n, roots, totals, cache);
}

__global__ void ConveyorCreditThreePlyHiKernel(MergeLevel level, unsigned int first, unsigned int n,
                                               unsigned int roots, unsigned long long* totals,
                                               TwoPlyCountCache cache) {
  ConveyorCreditThreePlyImpl<true>(level, first, n, roots, totals, cache);
}

__global__ void ConveyorCreditTwoPlyLoKernel(MergeLevel level, unsigned int first, unsigned int n,
                                             unsigned int roots, unsigned long long* totals) {
  ConveyorCreditTwoPlyImpl<false>(level, first, n, roots, totals);
}

__global__ void ConveyorCreditTwoPlyHiKernel(MergeLevel level, unsigned int first, unsigned int n,
                                             unsigned int roots, unsigned long long* totals) {
  ConveyorCreditTwoPlyImpl<true>(level, first, n, roots, totals);
}
