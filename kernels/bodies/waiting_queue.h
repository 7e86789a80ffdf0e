// Items handled a few items after they come, where prefetching pays: the
// memory an item will touch, asked for when it came, arrives while the
// items after it are worked on. A CPU worker runs a GPU thread's items back
// to back, with no other warp to hide a wait behind; on the GPU an item is
// handled as it comes.
#pragma once

#include "device/facilities.h"

template <class Item>
class WaitingQueue {
 public:
  // Keeps `item`, handing the oldest to `handle` when the queue is full.
  template <class Handle>
  __device__ __forceinline__ void Push(const Item& item, Handle&& handle) {
    if constexpr (kDepth == 1) {
      handle(item);
    } else {
      if (held_[oldest_]) handle(items_[oldest_]);
      items_[oldest_] = item;
      held_[oldest_] = true;
      oldest_ = (oldest_ + 1) % kDepth;
    }
  }

  // Hands every item still waiting to `handle`, oldest first.
  template <class Handle>
  __device__ __forceinline__ void Drain(Handle&& handle) {
    for (int k = 0; k < kDepth; ++k) {
      const int slot = (oldest_ + k) % kDepth;
      if (held_[slot]) handle(items_[slot]);
      held_[slot] = false;
    }
  }

 private:
  static constexpr int kDepth = kPrefetchPays ? 4 : 1;

  Item items_[kDepth];
  bool held_[kDepth] = {};
  int oldest_ = 0;
};
