// How the children of a level's rows are merged into the next level in
// passes over ranges of their hash: how many passes, how large each pass's
// tables, and how a pass that overflowed is planned again, from the rates
// the passes before observed. Plain host arithmetic: the counter carries
// the plan out with the merging kernels.
#pragma once

#include <cstdint>
#include <vector>

#include "kernels/layout/merge_layout.h"

// What the last merge into a level gave, to size the next one. Before the
// first, what the level above gave, and above the first level a guess on
// the large side.
struct MergeRates {
  double children_per_parent = 40;
  double rows_per_child = 1;
  double entries_per_row = 1;
  bool observed = false;
};

// What a merge pass did, as its counters tell.
struct MergePass {
  std::uint64_t rows;             // at most what the tables hold
  std::uint64_t entries;          // likewise
  std::uint64_t children;         // children in the hash range
  std::uint64_t parents;          // parents expanded (all unless it overflowed)
  bool overflowed = false;        // rows or entries ran out
  std::uint64_t row_indices = 0;  // the row indices claimed, unused ones included
};

// A hash range to merge in one pass, and the rows and entries expected of it.
struct PlannedPass {
  HashRange range;
  double rows;
  double entries;
};

// The rows and entries one pass's tables hold.
struct PassTables {
  std::uint64_t rows;
  std::uint64_t entries;
};

// Share of all hashes that the range holds.
double RangeShare(const HashRange& range);

// `parts` consecutive ranges of about equal width that cover `range` (fewer
// when it holds fewer hashes).
std::vector<HashRange> SplitRange(const HashRange& range, std::uint64_t parts);

// Beyond this many passes for one set of parents, the parents are split
// instead: every pass expands again those of its parents with children in
// its range.
inline constexpr std::uint64_t kMaxPassesPerParents = 32;

class MergePlanner {
 public:
  // The children of `parents` rows merged into a level of `room_words`
  // words, sized by `rates`.
  MergePlanner(std::uint64_t room_words, std::uint32_t parents, const MergeRates& rates);

  // The most rows and entries one pass's tables hold, in the proportion the
  // rates expect.
  PassTables Room() const { return room_; }

  // The rows and entries the parents' children in `range` are expected to
  // make.
  PlannedPass Expect(const HashRange& range) const;

  // Passes that hold `rows` and `entries` when each fills its share of the
  // room.
  std::uint64_t PassesFor(double rows, double entries) const;

  // The passes of the deepest stored level: at least `needed`, and more
  // where that keeps each within `pass_words` and no more than
  // kMaxPassesPerParents (splitting loses merging).
  std::uint64_t DeepestPasses(const PlannedPass& expected, std::uint64_t needed,
                              std::uint64_t pass_words) const;

  // Parent pieces to count apart when `needed` passes are too many for one
  // set of parents; 1 when they are not.
  std::uint64_t ParentPieces(std::uint64_t needed) const;

  // Pushes `parts` passes that cover `whole`, each expecting an equal share
  // of it, onto `stack`, the first on top.
  static void Push(const PlannedPass& whole, std::uint64_t parts, std::vector<PlannedPass>& stack);

  // The tables of a pass: the rows and entries expected, with a margin, and
  // never more than the room.
  PassTables TablesFor(const PlannedPass& pass) const;

  // A pass that overflowed `tables` stopped once full, having expanded
  // `result.parents` parents: what the whole pass would have made, scaled
  // from what it saw, and the passes that cover it.
  struct Overflow {
    double rows_seen;
    double entries_seen;
    std::uint64_t parts;
  };
  // Throws std::runtime_error when a single hash already fills the room.
  Overflow AfterOverflow(const PlannedPass& pass, const PassTables& tables,
                         const MergePass& result) const;

  // The pass planned again after `overflow`: its range and what is now
  // expected of it.
  static PlannedPass Replanned(const PlannedPass& pass, const Overflow& overflow);

  // `rates` widened to what an overflowed pass saw: the rates of the units
  // that are cut from it instead of planning it again.
  static void Widen(const PlannedPass& pass, const Overflow& overflow, MergeRates& rates);

  // `rates` as a pass over `range` that fitted observed them (kept as they
  // are when it made no row).
  void Observe(const MergePass& result, const HashRange& range, MergeRates& rates) const;

 private:
  std::uint32_t parents_;
  MergeRates rates_;
  PassTables room_;
};
