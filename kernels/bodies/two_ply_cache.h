// The cache of two-ply counts: a position's count, once computed, found
// again by whoever meets the same position, exactly. The key is the whole
// position; its hash only picks the slot.
#pragma once

#include "device/facilities.h"
#include "kernels/bodies/merge_insert.h"
#include "kernels/layout/count_cache_layout.h"

// A position in five words: the quad-bitboard (three words give each
// square's piece kind, 1 to 6 with 0 for empty, a fourth its colour), and
// the status with the en-passant square (1 to 64, 0 for none) as merging
// identifies them.
struct CountCacheKey {
  unsigned long long quad[4];
  unsigned long long state;
};

__device__ __forceinline__ CountCacheKey MakeCountCacheKey(const Board& b,
                                                           unsigned long long ep_mask,
                                                           unsigned char status) {
  CanonicalEnPassant(b, ep_mask, status);
  const Bitboard bishops = b.WhiteBishops | b.BlackBishops;
  const Bitboard queens = b.WhiteQueens | b.BlackQueens;
  const Bitboard kings = b.WhiteKing | b.BlackKing;
  const unsigned long long ep_square = ep_mask == 0 ? 0 : __ffsll(ep_mask);
  return {{b.WhitePawns | b.BlackPawns | bishops | queens,     // kinds 1, 3, 5
           b.WhiteKnights | b.BlackKnights | bishops | kings,  // kinds 2, 3, 6
           b.WhiteRooks | b.BlackRooks | queens | kings,       // kinds 4, 5, 6
           b.BlackPieces},
          status | ep_square << 8};
}

__device__ __forceinline__ unsigned long long CountCacheHash(const CountCacheKey& key) {
  return MixBits(FoldWords(key.state, key.quad, 4));
}

namespace count_cache_word {
inline constexpr int kSequence = 0;    // odd while a writer fills the entry
inline constexpr int kQuad = 1;        // four words
inline constexpr int kStateCount = 5;  // the key's state, the count from bit 16 up
inline constexpr int kCountShift = 16;
}  // namespace count_cache_word

// The entry of the slot `key` hashes to.
__device__ __forceinline__ unsigned long long* CountCacheEntry(const TwoPlyCountCache& cache,
                                                               const CountCacheKey& key) {
  return cache.words + (CountCacheHash(key) & (cache.entries - 1)) * kCountCacheEntryWords;
}

// Each entry (of `key`'s slot) is a sequence lock: a reader trusts what it read only when
// the sequence word was even and unchanged around its reads, so it never
// takes one writer's key with another's count.
__device__ __forceinline__ bool FindCachedCount(const unsigned long long* entry,
                                                const CountCacheKey& key,
                                                unsigned long long& count) {
  using namespace count_cache_word;
  const unsigned long long before = AtomicLoadAcquire(&entry[kSequence]);
  if (before % 2 != 0) return false;
  unsigned long long words[5];
  for (int k = 0; k < 5; ++k) words[k] = AtomicLoadRelaxed(&entry[kQuad + k]);
  FenceAcquire();
  if (AtomicLoadRelaxed(&entry[kSequence]) != before) return false;
  for (int k = 0; k < 4; ++k)
    if (words[k] != key.quad[k]) return false;
  if ((words[4] & ((1ULL << kCountShift) - 1)) != key.state) return false;
  count = words[4] >> kCountShift;
  return true;
}

// Stores the count unless another writer holds the entry: a cache may
// forget, never mislead.
__device__ __forceinline__ void StoreCachedCount(unsigned long long* entry,
                                                 const CountCacheKey& key,
                                                 unsigned long long count) {
  using namespace count_cache_word;
  const unsigned long long sequence = AtomicLoadRelaxed(&entry[kSequence]);
  if (sequence % 2 != 0 || atomicCAS(&entry[kSequence], sequence, sequence + 1) != sequence) return;
  FenceRelease();
  for (int k = 0; k < 4; ++k) AtomicStoreRelaxed(&entry[kQuad + k], key.quad[k]);
  AtomicStoreRelaxed(&entry[kStateCount], key.state | count << kCountShift);
  AtomicStoreRelease(&entry[kSequence], sequence + 2);
}
