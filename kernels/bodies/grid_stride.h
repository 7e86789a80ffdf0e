// Index coverage of the wave kernels.
#pragma once

#include "device/facilities.h"

// Threads of the grid: the step between one thread's indices.
__device__ __forceinline__ unsigned long long GridThreads() {
  return static_cast<unsigned long long>(blockDim.x) * gridDim.x;
}

// Calls body(i) for every i in [0, n) that belongs to this thread: i, i + G,
// i + 2G, ... with G the number of threads of the grid. The grid is capped
// at 4096 blocks while frontiers hold millions of rows, so every index is
// reached exactly once whatever the grid; surplus threads do nothing.
template <class Body>
__device__ __forceinline__ void ForEachGridIndex(unsigned int n, Body&& body) {
  const unsigned long long stride = GridThreads();
  for (unsigned long long i =
           static_cast<unsigned long long>(blockIdx.x) * blockDim.x + threadIdx.x;
       i < n; i += stride) {
    body(static_cast<unsigned int>(i));
  }
}

// ForEachGridIndex that, where prefetching pays, calls ahead(j) for the
// thread's next index j before body(i), so that what body(j) will read is
// on its way while body(i) works.
template <class Ahead, class Body>
__device__ __forceinline__ void ForEachGridIndexAhead(unsigned int n, Ahead&& ahead, Body&& body) {
  const unsigned long long stride = GridThreads();
  ForEachGridIndex(n, [&](unsigned int i) {
    if (kPrefetchPays && i + stride < n) ahead(static_cast<unsigned int>(i + stride));
    body(i);
  });
}

// ForEachGridIndex over rows[0, n): the thread's next row is asked for
// while body(i) works on row i.
template <class Row, class Body>
__device__ __forceinline__ void ForEachGridRow(const Row* rows, unsigned int n, Body&& body) {
  ForEachGridIndexAhead(
      n, [&](unsigned int j) { PrefetchForRead(rows + j, sizeof(Row)); }, body);
}
