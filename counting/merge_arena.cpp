/*
 * Owns one block of device memory and works out where each level's arrays lie in it. Place only
 * computes pointers and records nothing, so keeping levels apart is up to the caller's choice of
 * `begin`, guided by RoomFor and by the `kept` offset of the level above.
 */
#include "counting/merge_arena.h"

#include <algorithm>

#include "launch/device_error.h"

using namespace merge_arena;

MergeArena::MergeArena(std::uint64_t words, unsigned long long* counters)
    : words_(words, "alloc perft levels"), counters_(counters) {
  // The hash slots and rows are read at random.
  CheckDevice(gpu::AdviseRandomAccess(words_.data(), words_.size() * 8), "advise perft levels");
}

PlacedLevel MergeArena::Place(std::uint64_t begin, std::uint64_t rows,
                              std::uint64_t entries) const {
  unsigned long long* base = words_.data() + Aligned(begin);
  unsigned long long* heads = base + rows * kRowWords;
  unsigned long long* child_ranges = heads + rows;
  unsigned long long* order = child_ranges + rows;
  // `order` holds two 32-bit values per word, so 5 rows take 3 words. Alignment is applied to the
  // offset from the arena's start, not to the address.
  unsigned long long* entry_words =
      words_.data() + Aligned(static_cast<std::uint64_t>(order + (rows + 1) / 2 - words_.data()));
  // The hash slots come last so that the next level can start at `kept` and reuse their space.
  unsigned long long* row_slots = entry_words + entries * kEntryWords;
  unsigned long long* entry_slots = row_slots + 2 * rows;
  const MergeLevel level{reinterpret_cast<RampBits*>(base),
                         heads,
                         child_ranges,
                         reinterpret_cast<unsigned int*>(order),
                         static_cast<unsigned int>(rows),
                         reinterpret_cast<PathEntry*>(entry_words),
                         static_cast<unsigned int>(entries),
                         {row_slots, 2 * rows},
                         {entry_slots, 2 * entries},
                         counters_};
  return {level, static_cast<std::uint64_t>(row_slots - words_.data())};
}

std::uint64_t MergeArena::RoomFor(std::uint64_t begin, std::uint64_t stored_below) const {
  // A `begin` past the end gives 0 instead of wrapping around.
  const std::uint64_t available = Words() - std::min<std::uint64_t>(Words(), begin);
  if (stored_below == 0) return available;
  return std::max(
      kMinLevelWords,
      std::min(available - std::min(available, stored_below * kMinLevelWords), available / 2));
}
