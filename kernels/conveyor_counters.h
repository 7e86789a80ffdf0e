// How kernels report what they produced: the managed counter block, the
// status histogram, and the capacity rule every appending kernel follows.
#pragma once

#include "device/facilities.h"

// The 256-byte managed block the host reads directly after a device
// synchronisation. Words other than the two below carry nothing.
struct ConveyorCounters {
  unsigned long long words[32];
};
static_assert(sizeof(ConveyorCounters) == 256, "the counter block is 256 bytes");

// Positions two plies below the root, stored once by ConveyorFusedRootKernel
// (even when they do not all fit into d2).
inline constexpr int kConveyorD2CountWord = 1;
// Positions three plies below the root, one atomic add per child by the side
// expansion kernels (even when they do not all fit into odd_a).
inline constexpr int kConveyorD3CountWord = 2;

// One word per status byte; cleared by the host at every scenario and
// otherwise unused.
struct StatusHistogram {
  unsigned long long by_status[64];
};
static_assert(sizeof(StatusHistogram) == 512, "the status histogram is 512 bytes");

// Capacity rule: an item is written only when its index is below the
// capacity of its buffer, and counted either way, so the host can tell from
// the count alone whether the buffer holds everything.
template <class Item>
__device__ __forceinline__ void StoreBelowCapacity(Item* out, unsigned long long index,
                                                   unsigned int capacity, const Item& item) {
  if (index < capacity) out[index] = item;
}

// Claims the next slot of `count` (one atomic add) and stores the item there
// under the capacity rule.
template <class Item>
__device__ __forceinline__ void AppendBelowCapacity(Item* out, unsigned int capacity,
                                                    unsigned long long* count, const Item& item) {
  StoreBelowCapacity(out, atomicAdd(count, 1ULL), capacity, item);
}

// Adds a thread's sum to a device counter; a zero sum costs no atomic.
__device__ __forceinline__ void AddToCounter(unsigned long long* counter,
                                             unsigned long long value) {
  if (value != 0) atomicAdd(counter, value);
}
