// Putting a merged level's rows in order of their side hash: a counting
// sort, each row's bucket counted, the counts turned into the buckets'
// starts, then each row placed in its bucket. Indices that a batch of
// claims left unused hold no row (their list is empty) and get no place.
#include "kernels/bodies/grid_stride.h"
#include "kernels/bodies/merge_insert.h"
#include "kernels/merge_kernels.h"

namespace {

// The counter of the bucket of row `row`.
__device__ __forceinline__ unsigned long long* RowBucket(const MergeLevel& level, unsigned int row,
                                                         const RowOrder& order,
                                                         unsigned long long* buckets) {
  return &buckets[OrderBucket(order, RowHash(level.rows[row]))];
}

__device__ __forceinline__ bool HoldsRow(const MergeLevel& level, unsigned int index) {
  return level.heads[index] != kNoPathEntry;
}

}  // namespace

__global__ void ConveyorOrderCountKernel(MergeLevel level, unsigned int n, RowOrder order,
                                         unsigned long long* buckets) {
  ForEachGridIndex(n, [&](unsigned int row) {
    if (HoldsRow(level, row)) atomicAdd(RowBucket(level, row, order, buckets), 1ULL);
  });
}

// One block: each thread sums a run of buckets, the block sums the runs in
// order, and each thread writes its run's starts.
__global__ void ConveyorOrderStartsKernel(unsigned long long* buckets, unsigned int count) {
  __shared__ unsigned long long run_starts[kOrderStartsThreads];
  const unsigned int run = (count + kOrderStartsThreads - 1) / kOrderStartsThreads;
  const unsigned int begin = threadIdx.x * run < count ? threadIdx.x * run : count;
  const unsigned int end = count - begin > run ? begin + run : count;
  unsigned long long sum = 0;
  for (unsigned int b = begin; b < end; ++b) sum += buckets[b];
  run_starts[threadIdx.x] = sum;
  __syncthreads();
  if (threadIdx.x == 0) {
    unsigned long long start = 0;
    for (unsigned int t = 0; t < kOrderStartsThreads; ++t) {
      const unsigned long long rows = run_starts[t];
      run_starts[t] = start;
      start += rows;
    }
  }
  __syncthreads();
  unsigned long long start = run_starts[threadIdx.x];
  for (unsigned int b = begin; b < end; ++b) {
    const unsigned long long rows = buckets[b];
    buckets[b] = start;
    start += rows;
  }
}

__global__ void ConveyorOrderPlaceKernel(MergeLevel level, unsigned int n, RowOrder order,
                                         unsigned long long* buckets) {
  ForEachGridIndex(n, [&](unsigned int row) {
    if (!HoldsRow(level, row)) return;
    const unsigned long long place = atomicAdd(RowBucket(level, row, order, buckets), 1ULL);
    level.order[place] = row;
  });
}
