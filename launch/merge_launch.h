// Every launch of a merging kernel, as conveyor_launch.h does for the wave
// kernels: varnock-perft's merged counter expands levels of distinct
// positions and credits their counts to the root moves.
#pragma once

#include <cstdint>

#include "kernels/layout/count_cache_layout.h"
#include "kernels/layout/merge_layout.h"

// The rows at places [first, first + n) of a merged level's order, their
// side to move `white`.
struct MergedRows {
  const MergeLevel* level;
  std::uint32_t first;
  std::uint32_t count;
  bool white;
};

// The order (MergeLevel::order) of the `rows` rows of `level` among its
// first `indices` row indices, once they are all merged, their hashes in
// `range`. Its buckets are counted in the level's row slots, which the
// level is done with.
void LaunchOrderRows(const MergeLevel& level, std::uint32_t indices, std::uint32_t rows,
                     const HashRange& range);

// Their children merged into `out` where their hash lies in `range`.
void LaunchExpandMerge(const MergedRows& input, const MergeLevel& out, const HashRange& range);

// The paths of `plies` plies (1 to 3) below them, credited to the roots of
// their path entries: totals[2r] and totals[2r + 1] (low word first) for
// root r < roots. Three plies take the two-ply counts of the rows'
// children from `cache` where they can, and store those they compute.
void LaunchCreditRoots(const MergedRows& input, int plies, std::uint32_t roots,
                       unsigned long long* totals, const TwoPlyCountCache& cache);
