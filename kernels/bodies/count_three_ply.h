// Counting three plies below a row without storing any of them: each child
// is counted two plies deep where the generator built it.
#pragma once

#include "kernels/bodies/two_ply_cache.h"
#include "kernels/bodies/waiting_queue.h"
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
    // Children whose counts are found follow each other faster than memory
    // answers: each child's entry is asked for as it comes, ready to be
    // written, since a count not found is stored there. A line asked for
    // only to be read is asked for again by the compare-and-swap that
    // stores the count (a tenth of depth 9's time).
    PrefetchForWrite(entry);
    waiting_.Push({position, key, entry}, [&](const Child& c) { Count(c); });
  }

  // Counts the children still waiting, once their rows have no more.
  __device__ __forceinline__ void Finish() {
    waiting_.Drain([&](const Child& c) { Count(c); });
  }

 private:
  // A child with its key and the cache entry of the key's slot.
  struct Child {
    Position position;
    CountCacheKey key;
    unsigned long long* entry;
  };

  __device__ __forceinline__ void Count(const Child& child) {
    unsigned long long count = 0;
    if (FindCachedCount(child.entry, child.key, count)) {
      below.replies += count;
      return;
    }
    const unsigned long long before = below.replies;
    TemplatedTwoPlyCount<ChildWhite>(child.position, below);
    StoreCachedCount(child.entry, child.key, below.replies - before);
  }

  WaitingQueue<Child> waiting_;
};
