// Counting three plies below a row without storing any of them: each child
// is counted two plies deep where the generator built it.
#pragma once

#include "kernels/bodies/two_ply_cache.h"
#include "movegen/child_visitor.h"
#include "movegen/two_ply_count.h"

// Two-ply counts of the children of rows, summed in `below`: each found in
// `cache` where it is there (`cache.entries` 0: no cache), else computed
// and stored. One object serves all rows of a thread, so its sums run
// across rows; only `below.replies` is kept whole, since a count found in
// the cache adds to it alone.
template <bool ChildWhite>
struct CachedTwoPlyCounts {
  TwoPlyCountCache cache{};
  TwoPlySums below;
  // Where prefetching pays, a child waits for the next one, so that its
  // entry is on its way during the count before it; `waiting_entry` is
  // null when no child waits.
  Position waiting;
  CountCacheKey waiting_key;
  unsigned long long* waiting_entry = nullptr;
};

// `entry`: the cache entry of `key`'s slot.
template <bool White>
__device__ __forceinline__ void CountTwoPlyCached(const Position& child, const CountCacheKey& key,
                                                  unsigned long long* entry, TwoPlySums& sums) {
  unsigned long long count = 0;
  if (FindCachedCount(entry, key, count)) {
    sums.replies += count;
    return;
  }
  const unsigned long long before = sums.replies;
  TemplatedTwoPlyCount<White>(child, sums);
  StoreCachedCount(entry, key, sums.replies - before);
}

// Counts the child still waiting, once its rows have no more.
template <bool White>
__device__ __forceinline__ void FinishTwoPlyCounts(CachedTwoPlyCounts<White>& counts) {
  if (counts.waiting_entry == nullptr) return;
  CountTwoPlyCached<White>(counts.waiting, counts.waiting_key, counts.waiting_entry, counts.below);
  counts.waiting_entry = nullptr;
}

// The two-ply count of one child.
template <bool White>
__device__ __forceinline__ void TemplatedCountTwoPlyChild(const Board& child,
                                                          unsigned long long child_ep,
                                                          unsigned char status,
                                                          CachedTwoPlyCounts<White>& counts) {
  const Position position{child, child_ep, status};
  if (counts.cache.entries == 0) return TemplatedTwoPlyCount<White>(position, counts.below);
  const CountCacheKey key = MakeCountCacheKey(child, child_ep, status);
  unsigned long long* const entry = CountCacheEntry(counts.cache, key);
  if constexpr (kPrefetchPays) {
    PrefetchForRead(entry, kCountCacheEntryWords * 8);
    FinishTwoPlyCounts(counts);
    counts.waiting = position;
    counts.waiting_key = key;
    counts.waiting_entry = entry;
  } else {
    CountTwoPlyCached<White>(position, key, entry, counts.below);
  }
}

// Counts every child of the rows it visits two plies deep: the paths three
// plies below a row whose children have ChildWhite to move, added to
// `counts.below.replies` (the last child's once FinishTwoPlyCounts has run).
template <bool ChildWhite>
class ConveyorCountThreePlyReplies final : public ChildVisitor {
 public:
  CachedTwoPlyCounts<ChildWhite> counts;

  __device__ void Visit(const Board& child, unsigned long long child_ep, unsigned char status,
                        MoveKind) override {
    TemplatedCountTwoPlyChild<ChildWhite>(child, child_ep, status, counts);
  }
};
