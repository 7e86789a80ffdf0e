// Perft with identical positions merged. Level k holds the distinct
// positions k plies below the roots, each once, with a path entry per root
// it is reached from: how many paths lead there from that root. The counts
// of the last three plies below a row are computed once and credited to
// each root through its entries, so a position shared by the subtrees of several
// roots is counted once for all of them, and every root still gets its own
// exact count.
//
// The children of a level are merged into the next in passes over ranges
// of their hash: every copy of a position has the same hash, so all of them
// land in the pass that holds its row, and a level too small for all the
// distinct children takes more, narrower passes. The hash only routes and
// places; identity is decided by comparing whole positions.
//
// All levels live in one arena of the budget's size, laid out as the count
// descends: a level takes what its pass needs, and the levels below it use
// the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "counting/merge_arena.h"
#include "counting/merge_planner.h"
#include "counting/path_counter.h"
#include "kernels/layout/count_cache_layout.h"
#include "launch/device_buffer.h"

class MergedCounter : public PathCounter {
 public:
  // Throws std::runtime_error when `budget_bytes` is below MinimumBudget.
  MergedCounter(std::uint64_t budget_bytes, int max_depth);

  // The least budget that holds, on every level, the children of one row
  // reached from every root.
  static std::uint64_t MinimumBudget(int max_depth);

  // Units are hash ranges of equal width of one level: the deepest stored
  // level, or a shallower one whose positions do not fit the budget at
  // once, so every level above the cut is made once whatever the units.
  // A count that stores no level is one unit.
  std::uint32_t UnitCount(std::size_t roots, int depth, std::uint32_t requested) const override;

  // At most kMaxMergeRoots roots.
  void CountUnits(const std::vector<Position>& roots, int depth, std::uint32_t units,
                  WorkUnitSource& source, const CountProgress& progress = {}) override;

  std::uint64_t BufferBytes() const override;

  bool Merges() const override { return true; }
  std::vector<MergeTally> MergeTallies() const override { return tallies_; }

 private:
  // One count: its roots, where its progress and units go, and what is
  // done so far, carried down the recursion.
  struct Count {
    std::uint32_t roots;
    bool roots_white;
    const CountProgress& progress;
    WorkUnitSource& source;
    std::uint32_t units;
    bool cut_pending;          // units are cut at the first level that needs it
    double done = 0;           // share of the count credited
    PathCount paths_done = 0;  // in the units finished here

    // The side to move of the rows `level` plies below the roots.
    bool LevelWhite(int level) const { return roots_white != (level % 2 == 1); }
  };

  void CountBelow(Count& count, const PlacedLevel& parents, int level, std::uint32_t first,
                  std::uint32_t rows, int plies, double share, const HashRange& range);
  void CountUnitsBelow(Count& count, const PlacedLevel& parents, int level, std::uint32_t first,
                       std::uint32_t rows, int plies, double share);
  void CreditLastPlies(Count& count, const PlacedLevel& parents, int level, std::uint32_t first,
                       std::uint32_t rows, int plies, double share);
  MergePass Merge(const Count& count, const PlacedLevel& parents, int level, std::uint32_t first,
                  std::uint32_t rows, const PlacedLevel& next, const HashRange& range);
  std::vector<PathCount> ReadTotals(std::uint32_t roots) const;

  MergeArena arena_;
  DeviceBuffer<unsigned long long> counters_;  // a merge pass's counter words
  DeviceBuffer<unsigned long long> totals_;    // two words per root
  DeviceBuffer<unsigned long long> count_cache_words_;
  TwoPlyCountCache count_cache_{};
  std::vector<MergeTally> tallies_;
  std::vector<MergeRates> rates_;
  std::uint64_t deepest_pass_words_ = ~std::uint64_t{0};  // the most a deepest pass takes
};
