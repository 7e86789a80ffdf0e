/*
 * Decides how the merging of a set of parents is cut into passes over ranges of hashes, and how
 * large each pass's tables are. Rates turn parents into expected rows and entries, and dividing
 * these by the room gives the number of passes. A finished pass feeds its counts back through
 * Observe; an overflowed one goes through AfterOverflow, whose result Replanned and Widen turn
 * into larger estimates.
 */
#include "counting/merge_planner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "counting/merge_arena.h"
#include "counting/path_count.h"

using namespace merge_arena;

namespace {

// A pass aims to fill this share of its room, so an estimate a little short
// still fits.
constexpr double kPassFill = 0.8;
// Estimates from observed rates are taken this much larger where tables are
// sized from them (or planned again after an overflow): the next pass's
// rates differ a little from the last one's.
constexpr double kEstimateMargin = 1.25;

std::uint64_t CeilRatio(double value, double by) {
  return static_cast<std::uint64_t>(std::ceil(value / by));
}

}  // namespace

double RangeShare(const HashRange& range) {
  // `last` is inclusive. The 1 is added after the conversion to double because the full range
  // holds 2^64 hashes, a count that would wrap to 0 in 64 bits.
  return (static_cast<double>(range.last - range.first) + 1) / 18446744073709551616.0;
}

std::vector<HashRange> SplitRange(const HashRange& range, std::uint64_t parts) {
  const PathCount span = PathCount{range.last - range.first} + 1;
  parts = std::max<std::uint64_t>(1, parts);
  // There can be no more parts than hashes, or some ranges would be empty and end before they
  // start.
  if (span < parts) parts = span.Low();
  std::vector<HashRange> ranges;
  for (std::uint64_t i = 0; i < parts; ++i) {
    // Each piece ends just before the next begins, so nothing is skipped or covered twice: 0..9 in
    // 3 parts gives 0..2, 3..5 and 6..9.
    ranges.push_back(
        {(range.first + span * i / parts).Low(), (range.first + span * (i + 1) / parts - 1).Low()});
  }
  return ranges;
}

MergePlanner::MergePlanner(std::uint64_t room_words, std::uint32_t parents, const MergeRates& rates)
    : parents_(parents), rates_(rates) {
  // The subtraction is unsigned, so `room_words` must be at least kAlignmentWords.
  const std::uint64_t usable = room_words - kAlignmentWords;
  const double entries_per_row = std::max(1.0, kEstimateMargin * rates.entries_per_row);
  // Each row is charged for itself and for the entries expected with it; at 2 entries per row the
  // margin makes that 2.5.
  room_.rows = std::min<std::uint64_t>(
      kMaxLevelItems,
      static_cast<std::uint64_t>(static_cast<double>(usable) /
                                 (kWordsPerRow + kWordsPerEntry * entries_per_row)));
  // Entries get whatever the rows leave, including words freed when the row count hits its cap.
  room_.entries = std::min<std::uint64_t>(kMaxLevelItems,
                                          (usable - room_.rows * kWordsPerRow) / kWordsPerEntry);
}

PlannedPass MergePlanner::Expect(const HashRange& range) const {
  // 1000 parents with 30 children each and 0.5 rows per child, over half the hashes, give 7500
  // rows.
  const double rows = static_cast<double>(parents_) * rates_.children_per_parent *
                      rates_.rows_per_child * RangeShare(range);
  return {range, rows, rows * rates_.entries_per_row};
}

std::uint64_t MergePlanner::PassesFor(double rows, double entries) const {
  // The scarcer table decides. With room for 1000 rows a pass aims at 800, so 2000 rows take 3
  // passes.
  return std::max(CeilRatio(rows, kPassFill * static_cast<double>(room_.rows)),
                  CeilRatio(entries, kPassFill * static_cast<double>(room_.entries)));
}

std::uint64_t MergePlanner::DeepestPasses(const PlannedPass& expected, std::uint64_t needed,
                                          std::uint64_t pass_words) const {
  const double words = expected.rows * static_cast<double>(kWordsPerRow) +
                       expected.entries * static_cast<double>(kWordsPerEntry);
  const std::uint64_t in_cache = CeilRatio(words, kPassFill * static_cast<double>(pass_words));
  // The limit applies only to passes added to keep tables within `pass_words`; `needed` is never
  // reduced.
  return std::max(needed, std::min(in_cache, kMaxPassesPerParents));
}

std::uint64_t MergePlanner::ParentPieces(std::uint64_t needed) const {
  if (needed <= kMaxPassesPerParents || parents_ <= 1) return 1;
  // Splitting the parents lowers the passes each piece needs; three times the limit gives 3
  // pieces, but never more pieces than parents.
  return std::min<std::uint64_t>(parents_,
                                 CeilRatio(static_cast<double>(needed), kMaxPassesPerParents));
}

void MergePlanner::Push(const PlannedPass& whole, std::uint64_t parts,
                        std::vector<PlannedPass>& stack) {
  const std::vector<HashRange> pieces = SplitRange(whole.range, parts);
  const auto n = static_cast<double>(pieces.size());
  // Pushed in reverse so that the lowest range ends up on top of the stack. Rows and entries are
  // shared out evenly, as the pieces are of nearly equal size.
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    stack.push_back({*piece, whole.rows / n, whole.entries / n});
}

// The added minimum gives small estimates some slack: 1000 expected rows ask for 1250 + 256 =
// 1506, unless the room is smaller.
PassTables MergePlanner::TablesFor(const PlannedPass& pass) const {
  // Tables no larger than the pass needs: clearing them costs their size.
  return {std::min<std::uint64_t>(
              room_.rows, static_cast<std::uint64_t>(kEstimateMargin * pass.rows) + kMinLevelRows),
          std::min<std::uint64_t>(
              room_.entries,
              static_cast<std::uint64_t>(kEstimateMargin * pass.entries) + kMinLevelEntries)};
}

MergePlanner::Overflow MergePlanner::AfterOverflow(const PlannedPass& pass,
                                                   const PassTables& tables,
                                                   const MergePass& result) const {
  // The counts cover only `result.parents`, so they are scaled up to all parents: 100 out of 400
  // gives a factor of 4.
  const double scale = static_cast<double>(parents_) /
                       static_cast<double>(std::max<std::uint64_t>(1, result.parents));
  Overflow overflow{static_cast<double>(std::min(result.rows, tables.rows)) * scale,
                    static_cast<double>(std::min(result.entries, tables.entries)) * scale, 0};
  overflow.parts = PassesFor(overflow.rows_seen, overflow.entries_seen);
  // A table already at full room cannot grow, so the range must be split at least in two, which is
  // impossible for a single hash. Otherwise `parts` may stay below 2, and larger tables can serve
  // the same range.
  if (tables.rows == room_.rows || tables.entries == room_.entries) {
    if (pass.range.first == pass.range.last)
      throw std::runtime_error("more distinct positions share one hash than a level holds");
    overflow.parts = std::max<std::uint64_t>(overflow.parts, 2);
  }
  return overflow;
}

PlannedPass MergePlanner::Replanned(const PlannedPass& pass, const Overflow& overflow) {
  // Growing by at least the margin makes repeated overflows of one range move towards the full
  // room instead of retrying the same size.
  return {pass.range, std::max(overflow.rows_seen, kEstimateMargin * pass.rows),
          std::max(overflow.entries_seen, kEstimateMargin * pass.entries)};
}

void MergePlanner::Widen(const PlannedPass& pass, const Overflow& overflow, MergeRates& rates) {
  // Rates are only ever raised here: 1500 rows seen where 1000 were expected multiplies the rate
  // by 1.5.
  rates.rows_per_child *= std::max(1.0, overflow.rows_seen / pass.rows);
  rates.entries_per_row =
      std::max(rates.entries_per_row, overflow.entries_seen / std::max(1.0, overflow.rows_seen));
}

void MergePlanner::Observe(const MergePass& result, const HashRange& range,
                           MergeRates& rates) const {
  // An empty pass says nothing about the rates and would divide by zero below, so the earlier
  // rates stay.
  if (result.rows == 0) return;
  // Reverses the scaling in Expect: 15000 children of 1000 parents over half the hashes mean 30
  // per parent.
  rates.children_per_parent = static_cast<double>(result.children) / (parents_ * RangeShare(range));
  rates.rows_per_child = static_cast<double>(result.rows) / static_cast<double>(result.children);
  rates.entries_per_row = static_cast<double>(result.entries) / static_cast<double>(result.rows);
  rates.observed = true;
}
