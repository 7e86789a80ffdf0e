// Counting three plies below a row without storing any of them: each child
// is counted two plies deep where the generator built it.
#pragma once

#include "kernels/bodies/two_ply_cache.h"
#include "movegen/child_visitor.h"
#include "movegen/two_ply_count.h"

// Counts every child of the rows it visits two plies deep: the paths three
// plies below a row whose children have ChildWhite to move, summed in
// `below`. Each child's count is found in `cache` where it is there
// (`cache.entries` 0: no cache), else computed and stored. One object
// serves all rows of a thread, so its sums run across rows; only
// `below.replies` is kept whole, since a count found in the cache adds to
// it alone, and it holds the last child's count once Finish has run.
template <bool ChildWhite>
class ConveyorCountThreePlyReplies final : public ChildVisitor {
 public:
  TwoPlyCountCache cache{};
  TwoPlySums below;

  __device__ void Visit(const Board& child, unsigned long long child_ep, unsigned char status,
                        MoveKind) override {
    const Position position{child, child_ep, status};
    if (cache.entries == 0) return TemplatedTwoPlyCount<ChildWhite>(position, below);
    const CountCacheKey key = MakeCountCacheKey(child, child_ep, status);
    unsigned long long* const entry = CountCacheEntry(cache, key);
    if constexpr (kPrefetchPays) {
      PrefetchForRead(entry, kCountCacheEntryWords * 8);
      CountWaiting(oldest_);
      waiting_[oldest_] = position;
      waiting_key_[oldest_] = key;
      waiting_entry_[oldest_] = entry;
      oldest_ = (oldest_ + 1) % kWaiting;
    } else {
      Count(position, key, entry);
    }
  }

  // Counts the children still waiting, once their rows have no more.
  __device__ __forceinline__ void Finish() {
    for (int k = 0; k < kWaiting; ++k) CountWaiting((oldest_ + k) % kWaiting);
  }

 private:
  // Where prefetching pays, a child waits for the next few, so that its
  // entry is on its way while they are keyed, found or counted: children
  // whose counts are found follow each other faster than memory answers.
  static constexpr int kWaiting = kPrefetchPays ? 4 : 1;

  __device__ __forceinline__ void CountWaiting(int slot) {
    if (waiting_entry_[slot] == nullptr) return;
    Count(waiting_[slot], waiting_key_[slot], waiting_entry_[slot]);
    waiting_entry_[slot] = nullptr;
  }

  // `entry`: the cache entry of `key`'s slot.
  __device__ __forceinline__ void Count(const Position& child, const CountCacheKey& key,
                                        unsigned long long* entry) {
    unsigned long long count = 0;
    if (FindCachedCount(entry, key, count)) {
      below.replies += count;
      return;
    }
    const unsigned long long before = below.replies;
    TemplatedTwoPlyCount<ChildWhite>(child, below);
    StoreCachedCount(entry, key, below.replies - before);
  }

  // The waiting children, the oldest in slot `oldest_`; an entry pointer
  // is null where no child waits.
  Position waiting_[kWaiting];
  CountCacheKey waiting_key_[kWaiting];
  unsigned long long* waiting_entry_[kWaiting] = {};
  int oldest_ = 0;
};
