// Merging identical positions into one row of a level: the position's
// canonical row, its hash, and the lock-free inserts that find or claim the
// row of a position and the entry of a (row, root) pair.
#pragma once

#include "device/facilities.h"
#include "kernels/layout/merge_layout.h"
#include "kernels/layout/ramp_bits.h"

// The en-passant state of a position as merging identifies it. It is
// kept only where a pawn of the side to move stands beside the pawn that
// just advanced two squares, the only case in which the generator can
// produce an en-passant capture: otherwise two positions that differ in it
// alone have the same moves and the same subtree.
__host__ __device__ __forceinline__ void CanonicalEnPassant(const Board& board,
                                                            unsigned long long& ep_mask,
                                                            unsigned char& status) {
  constexpr unsigned long long kFileH = 0x0101010101010101ULL;  // bit 0 is h1
  constexpr unsigned long long kFileA = 0x8080808080808080ULL;
  if ((status & status_bits::kHasEnPassantPawn) != 0) {
    const unsigned long long beside = ((ep_mask << 1) & ~kFileH) | ((ep_mask >> 1) & ~kFileA);
    const Bitboard capturers =
        (status & status_bits::kWhiteToMove) != 0 ? board.WhitePawns : board.BlackPawns;
    if ((beside & capturers) == 0)
      status = static_cast<unsigned char>(status & ~status_bits::kHasEnPassantPawn);
  }
  if ((status & status_bits::kHasEnPassantPawn) == 0) ep_mask = 0;
}

// The row of a position as merging identifies it.
__host__ __device__ __forceinline__ RampBits CanonicalRow(const Board& board,
                                                          unsigned long long ep_mask,
                                                          unsigned char status) {
  CanonicalEnPassant(board, ep_mask, status);
  return TemplatedPackRamp(board, ep_mask, status);
}

// Murmur3's finaliser: every input bit reaches every output bit.
__host__ __device__ __forceinline__ unsigned long long MixBits(unsigned long long x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  return x ^ (x >> 33);
}

// Folds n words into `hash`; MixBits finishes it.
__host__ __device__ __forceinline__ unsigned long long FoldWords(unsigned long long hash,
                                                                 const Bitboard* words, int n) {
  for (int k = 0; k < n; ++k) {
    hash = (hash ^ words[k]) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 32;
  }
  return hash;
}

// The hash of a row, in two parts. Rows that share a child are most often
// two positions whose side to move has made the same moves in another
// order, with the same pieces of the side that has just moved: the top
// kSideHashBits hash those pieces alone, so such rows land in the same pass
// of their level, side by side in its order (MergeLevel::order), and the
// count of their common child is found in the count cache there. The rest
// hash every byte of the row. The hash routes and places a row; it never
// decides that two positions are the same.
__host__ __device__ __forceinline__ unsigned long long RowHash(const RampBits& row) {
  constexpr unsigned long long kSideMask = ~0ULL << (64 - kSideHashBits);
  // Pieces are in Board order, Black's six words first.
  const Bitboard* moved = row.pieces + ((row.status & status_bits::kWhiteToMove) != 0 ? 0 : 6);
  return (MixBits(FoldWords(0, moved, 6)) & kSideMask) |
         (MixBits(FoldWords(row.status, row.pieces, 12) ^ row.ep_mask) & ~kSideMask);
}

__host__ __device__ __forceinline__ bool InHashRange(unsigned long long hash,
                                                     const HashRange& range) {
  return hash - range.first <= range.last - range.first;
}

inline constexpr unsigned long long kNoMergeIndex = ~0ULL;

namespace merge_slot {
inline constexpr unsigned long long kEmpty = ~0ULL;
inline constexpr unsigned long long kIndexMask = 0xFFFFFFFFULL;
// A low half that is no index (capacities stay below 2^31): being written.
inline constexpr unsigned long long kBusy = 0xFFFFFFFEULL;
}  // namespace merge_slot

// The slot where the search for an item of hash `hash` starts.
__host__ __device__ __forceinline__ unsigned long long HomeSlot(const HashSlots& table,
                                                                unsigned long long hash) {
  return ((hash & merge_slot::kIndexMask) * table.count) >> 32;
}

// The index of the item `is_same` recognises in the table, or a new index
// from `claim` set up by `fill` before any other thread can see it. A table
// without room (an index from `claim` at or past `capacity`) leaves the
// slot empty, raises `full` and returns kNoMergeIndex: the pass is known to
// have overflowed and is redone on a narrower range. The table has twice
// the slots of its capacity, so a free slot is always found.
template <class Claim, class IsSame, class Fill>
__device__ __forceinline__ unsigned long long FindOrClaim(const HashSlots& table,
                                                          unsigned long long hash,
                                                          unsigned long long capacity,
                                                          unsigned long long* full, Claim claim,
                                                          IsSame is_same, Fill fill) {
  const unsigned long long tag = hash & ~merge_slot::kIndexMask;
  unsigned long long slot = HomeSlot(table, hash);
  for (;;) {
    // A load first: most slots a thread looks at are taken, and a
    // compare-and-swap would claim their cache line for nothing.
    const unsigned long long seen = AtomicLoadAcquire(&table.words[slot]);
    if (seen == merge_slot::kEmpty) {
      // Lost to another thread: look at what it put there.
      if (atomicCAS(&table.words[slot], merge_slot::kEmpty, tag | merge_slot::kBusy) !=
          merge_slot::kEmpty)
        continue;
      const unsigned long long index = claim();
      if (index >= capacity) {
        AtomicStoreRelease(&table.words[slot], merge_slot::kEmpty);
        AtomicStoreRelease(full, 1ULL);
        return kNoMergeIndex;
      }
      fill(index);
      AtomicStoreRelease(&table.words[slot], tag | index);
      return index;
    }
    if ((seen & ~merge_slot::kIndexMask) == tag) {
      // The writer of a busy slot finishes without waiting on anyone.
      if ((seen & merge_slot::kIndexMask) == merge_slot::kBusy) continue;
      const unsigned long long index = seen & merge_slot::kIndexMask;
      if (is_same(index)) return index;
    }
    if (++slot == table.count) slot = 0;
  }
}

// Row `stored` as another block may have just written it: read past the L1
// cache, which is not coherent between blocks.
__device__ __forceinline__ bool SameRowCoherent(const RampBits& stored, const RampBits& row) {
  const auto* a = reinterpret_cast<const ulonglong2*>(&stored);
  const auto* b = reinterpret_cast<const ulonglong2*>(&row);
  bool same = true;
  for (int k = 0; k < 7; ++k) {
    const ulonglong2 x = __ldcg(a + k);
    same &= x.x == b[k].x && x.y == b[k].y;
  }
  return same;
}

// The row of `row`'s position in the level, claimed when it has none yet;
// kNoMergeIndex when the level is full. Counts in `made` the row it makes.
// Every list head of the level is empty (kNoPathEntry) when the pass
// starts. Rows are claimed in batches (ClaimIndex): a row index a batch
// leaves unused keeps its empty head, which no merged row keeps, and the
// level's order leaves it out.
__device__ __forceinline__ unsigned long long FindOrClaimRow(const MergeLevel& level,
                                                             const RampBits& row,
                                                             unsigned long long hash,
                                                             unsigned long long& made) {
  return FindOrClaim(
      level.row_slots, hash, level.row_capacity, &level.counters[kMergeFull],
      [&] { return ClaimIndex(&level.counters[kMergeRowsClaimed], level.row_capacity); },
      [&](unsigned long long index) { return SameRowCoherent(level.rows[index], row); },
      [&](unsigned long long index) {
        level.rows[index] = row;
        ++made;
      });
}

// The hash that places the entry of (row, root) in its table: made from the
// row's hash rather than its index, so that its slot is known, and can be
// asked for, before the row is found.
__host__ __device__ __forceinline__ unsigned long long EntryHash(unsigned long long row_hash,
                                                                 unsigned root) {
  return MixBits(row_hash ^ root);
}

// Adds `paths` paths from root `root` to row `row_index`, of hash `row_hash`;
// counts in `made` the entry it makes. Entries are reached through their
// rows' lists alone, so they are claimed in batches (ClaimIndex): an index
// a batch leaves unused is never read.
__device__ __forceinline__ void AddRootPaths(const MergeLevel& level, unsigned long long row_index,
                                             unsigned long long row_hash, unsigned root,
                                             unsigned long long paths, unsigned long long& made) {
  const unsigned long long key = row_index << 8 | root;
  const unsigned long long entry = FindOrClaim(
      level.entry_slots, EntryHash(row_hash, root), level.entry_capacity,
      &level.counters[kMergeFull],
      [&] { return ClaimIndex(&level.counters[kMergeEntriesClaimed], level.entry_capacity); },
      [&](unsigned long long index) { return __ldcg(&level.entries[index].key) == key; },
      [&](unsigned long long index) {
        level.entries[index] = {key, 0, atomicExch(&level.heads[row_index], index), 0};
        ++made;
      });
  if (entry == kNoMergeIndex) return;
  const unsigned long long before = atomicAdd(&level.entries[entry].paths, paths);
  if (before + paths < before) atomicAdd(&level.counters[kMergeWeightOverflow], 1ULL);
}

// Asks for the row visited at `place` of the level's order and its list
// head, ahead of their use.
__device__ __forceinline__ void PrefetchRowAt(const MergeLevel& level, unsigned int place) {
  const unsigned int row = level.order[place];
  PrefetchForRead(&level.rows[row], sizeof(RampBits));
  PrefetchForRead(&level.heads[row], sizeof(unsigned long long));
}

// Root of a path entry's key.
__host__ __device__ __forceinline__ unsigned EntryRoot(unsigned long long key) {
  return static_cast<unsigned>(key & 0xFF);
}
