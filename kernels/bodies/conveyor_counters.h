// How kernels report what they produced: the capacity rule every appending
// kernel follows, and the counters they add to.
#pragma once

#include "device/facilities.h"
#include "kernels/layout/counter_layout.h"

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
