// What the host and the credit kernels share about the cache of two-ply
// counts. No device code, so host files include it freely.
#pragma once

// A table of `entries` entries (a power of two; 0 for no cache) of
// kCountCacheEntryWords words each, zeroed before its first use: the
// two-ply counts of positions seen, each found again by the whole
// position. An entry is overwritten by the next position of its slot.
struct TwoPlyCountCache {
  unsigned long long* words;
  unsigned long long entries;
};

// A 64-byte line per entry: a sequence word, the position's four
// quad-bitboard words, its status, en-passant square and count, two unused.
// A zeroed entry matches no position: every position has its kings.
inline constexpr unsigned long long kCountCacheEntryWords = 8;
