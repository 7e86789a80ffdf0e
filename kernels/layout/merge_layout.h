// What the host and the merging kernels share about a merged level: where
// its rows, path entries and hash slots live, and the counter words the
// kernels report through. No device code, so host files include it freely.
#pragma once

struct RampBits;

// An open-addressing table of `count` 64-bit slots that finds an item by its
// hash: the high half of a slot is the high half of the item's hash, the
// low half the item's index. Empty slots are all ones (memset to 0xFF).
struct HashSlots {
  unsigned long long* words;
  unsigned long long count;  // at most 2^32
};

// How many paths lead from root (key & 0xFF) to row (key >> 8), and the next
// entry of that row's list. Two share a 64-byte cache line: a lookup that
// compares the key finds the count beside it.
struct alignas(32) PathEntry {
  unsigned long long key;
  unsigned long long paths;
  unsigned long long next;
  unsigned long long unused;
};

// One level of distinct positions. Every row has a list of path entries,
// one per root the row is reached from: how many paths lead from that root
// to the row. Several roots counted in one run share every position below
// them, and each still gets its own count.
struct MergeLevel {
  RampBits* rows;
  unsigned long long* heads;  // per row: its first entry, kNoPathEntry for none
  // Per place of `order`: bit b is set when a child of the row visited
  // there has a hash whose top six bits are b (all ones until the row is
  // expanded), so a pass over a hash range skips the rows with no child in
  // it. Kept by place, a pass reads them one after another.
  unsigned long long* child_ranges;
  // Per place: the row visited there. The rows whose hash has the same top
  // kSideHashBits come together, so that the children they share are met
  // while what they left in the caches is still there.
  unsigned int* order;
  unsigned int row_capacity;
  PathEntry* entries;
  unsigned int entry_capacity;
  HashSlots row_slots;
  HashSlots entry_slots;
  unsigned long long* counters;  // kMergeCounterWords words
};

// Roots one count can tell apart: the low byte of an entry's key.
inline constexpr unsigned kMaxMergeRoots = 256;
inline constexpr unsigned long long kNoPathEntry = ~0ULL;

// An inclusive range of hashes: only children whose hash lies in it are
// merged into the level, so a level too small for all of them is filled in
// several passes, each position in exactly one.
struct HashRange {
  unsigned long long first;
  unsigned long long last;
};

// The top bits of a row's hash, which hash only the pieces of the side that
// has just moved (RowHash in kernels/bodies/merge_insert.h).
inline constexpr int kSideHashBits = 20;

inline constexpr unsigned long long SideHash(unsigned long long hash) {
  return hash >> (64 - kSideHashBits);
}

// How a level's rows are put in order (MergeLevel::order): by bucket, a
// bucket being the side hash's offset from that of the level's range, made
// `shift` bits coarser so that there are `buckets` at most. A coarser bucket
// joins side hashes, never splits one.
struct RowOrder {
  unsigned long long first_side;
  unsigned int shift;
  unsigned int buckets;
};

// The finest order has a bucket per side hash.
inline constexpr unsigned long long kMaxOrderBuckets = 1ULL << kSideHashBits;

inline constexpr RowOrder RowOrderFor(const HashRange& range, unsigned long long max_buckets) {
  const unsigned long long first_side = SideHash(range.first);
  const unsigned long long last_offset = SideHash(range.last) - first_side;
  unsigned int shift = 0;
  while ((last_offset >> shift) + 1 > max_buckets && shift < kSideHashBits) ++shift;
  return {first_side, shift, static_cast<unsigned int>((last_offset >> shift) + 1)};
}

inline constexpr unsigned int OrderBucket(const RowOrder& order, unsigned long long hash) {
  return static_cast<unsigned int>((SideHash(hash) - order.first_side) >> order.shift);
}

// The bits of MergeLevel::child_ranges that `range` overlaps.
inline constexpr unsigned long long ChildRangeBits(const HashRange& range) {
  const unsigned long long low = range.first >> 58, high = range.last >> 58;
  const unsigned long long up_to_high = high == 63 ? ~0ULL : (1ULL << (high + 1)) - 1;
  return up_to_high & ~((1ULL << low) - 1);
}

// The bit of MergeLevel::child_ranges that `hash` sets.
inline constexpr unsigned long long ChildRangeBit(unsigned long long hash) {
  return 1ULL << (hash >> 58);
}

// Counter words of a merge pass, each on a cache line of its own: the
// claim counters are hot, and the full flag is read by every parent.
inline constexpr int kMergeRowsClaimed = 0;      // row indices, unused ones included
inline constexpr int kMergeEntriesClaimed = 8;   // path entry indices, likewise
inline constexpr int kMergeChildrenRouted = 16;  // children whose hash was in the range
inline constexpr int kMergeWeightOverflow = 24;  // nonzero when a path count passed 2^64
inline constexpr int kMergeParentsDone = 32;     // parents expanded before an overflow stopped it
inline constexpr int kMergeFull = 40;            // nonzero once rows or entries ran out
inline constexpr int kMergeRowsMade = 48;        // distinct rows made
inline constexpr int kMergeEntriesMade = 56;     // path entries made
inline constexpr int kMergeCounterWords = 64;
