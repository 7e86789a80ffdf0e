// The arena every merged level lives in: one device allocation of the
// budget's size, laid out as a count descends. A level takes what its pass
// needs, and the levels below it use the rest.
#pragma once

#include <cstdint>

#include "kernels/layout/merge_layout.h"
#include "kernels/layout/ramp_bits.h"
#include "launch/device_buffer.h"

namespace merge_arena {

// Words (8 bytes each) per row and per path entry: the row, its list head,
// its child ranges, its place in the order (half a word, counted whole) and
// two hash slots; the entry and two slots.
inline constexpr std::uint64_t kRowWords = sizeof(RampBits) / 8;
inline constexpr std::uint64_t kEntryWords = sizeof(PathEntry) / 8;
inline constexpr std::uint64_t kKeptWordsPerRow = kRowWords + 3;
inline constexpr std::uint64_t kWordsPerRow = kKeptWordsPerRow + 2;
inline constexpr std::uint64_t kWordsPerEntry = kEntryWords + 2;
// No position has more than 218 legal moves, nor a count more roots.
inline constexpr std::uint64_t kMinLevelRows = 256;
inline constexpr std::uint64_t kMinLevelEntries = kMaxMergeRoots;
// Two slots per item, and a slot's index is found from 32 hash bits.
inline constexpr std::uint64_t kMaxLevelItems = (std::uint64_t{1} << 31) - 2;
// Entries are kept 32-byte aligned (and so rows 16): each level starts on a
// multiple of four words, and so do its entries, which takes up to six.
inline constexpr std::uint64_t kAlignmentWords = 6;
inline constexpr std::uint64_t kMinLevelWords =
    kMinLevelRows * kWordsPerRow + kMinLevelEntries * kWordsPerEntry + kAlignmentWords;

inline constexpr std::uint64_t Aligned(std::uint64_t word) {
  return (word + 3) & ~std::uint64_t{3};
}

// Words of the level of the roots: their rows and entries, without hash
// slots (nothing is merged into it).
inline constexpr std::uint64_t kRootLevelWords =
    Aligned(kMinLevelRows * kKeptWordsPerRow + 3) + kMinLevelEntries * kEntryWords;

}  // namespace merge_arena

// A level laid out in the arena: `kept` is the word where the part the
// level below reads ends (its hash slots come after that).
struct PlacedLevel {
  MergeLevel level;
  std::uint64_t kept;
};

class MergeArena {
 public:
  MergeArena() = default;
  // `words` of device memory; a merge pass's counters are `counters`.
  MergeArena(std::uint64_t words, unsigned long long* counters);

  std::uint64_t Words() const { return words_.size(); }

  // A level of `rows` rows and `entries` entries from word `begin` on
  // (aligned up).
  PlacedLevel Place(std::uint64_t begin, std::uint64_t rows, std::uint64_t entries) const;

  // Words the level starting at `begin` may take when `stored_below` levels
  // are still to be stored under it: all the rest for the last stored
  // level, else at most half, leaving each level below its minimum.
  std::uint64_t RoomFor(std::uint64_t begin, std::uint64_t stored_below) const;

 private:
  DeviceBuffer<unsigned long long> words_;
  unsigned long long* counters_ = nullptr;
};
