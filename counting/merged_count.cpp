#include "counting/merged_count.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "kernels/layout/ramp_bits.h"
#include "launch/merge_launch.h"

using namespace merge_arena;

namespace {

constexpr std::uint64_t kCounterWords = kMergeCounterWords;
// A pass of the deepest level is kept within half the device's cache, and
// may take at least this, where the parents allow. With the rows visited in
// order of their side hash (MergeLevel::order), the children they share
// meet while their rows are still cached whatever the pass's size, and every
// pass expands the level above again: depth 9 of the start position ran 3
// to 13% faster in 3 passes of up to 1 GiB than in 23 of 16 MiB, on a host
// with a 16 MiB L3.
constexpr std::uint64_t kMinDeepestPassBytes = std::uint64_t{1} << 30;

// Plies counted from the last stored level without storing them. Merging
// the level below it would cost more than it saves: on this hardware a
// merge costs about what a two-ply count does, and the count cache finds
// most of that level's repeats without one.
constexpr int kCountedPlies = 3;

constexpr std::uint64_t kMinCountCacheEntries = 1024;

// Levels below the roots that are ever stored.
std::uint64_t StoredLevels(int max_depth) {
  return static_cast<std::uint64_t>(std::max(0, max_depth - kCountedPlies));
}

// The count cache's entries: a power of two, within a quarter of the budget
// and what the levels can spare, and 2^(2 depth + 4) at most. The rows are
// visited in order of their side hash (MergeLevel::order), so a child's
// count is mostly asked for again soon after it is stored: a table that
// holds the last stretch of children finds nearly what one that holds them
// all would, and its entries cost fewer page walks. At depth 9 of the start
// position 2^22 entries (256 MiB) find 59% of the 257 million children's
// counts, against 60.5% for 2^24. None below kMinCountCacheEntries: a count
// that small gains nothing from it.
std::uint64_t CountCacheEntries(std::uint64_t spare_bytes, std::uint64_t budget_bytes,
                                int max_depth) {
  if (max_depth < kCountedPlies) return 0;
  const std::uint64_t bytes = std::min(spare_bytes, budget_bytes / 4);
  std::uint64_t entries = std::uint64_t{1} << std::min(2 * max_depth + 4, 40);
  while (entries != 0 && entries * kCountCacheEntryWords * 8 > bytes) entries >>= 1;
  return entries < kMinCountCacheEntries ? 0 : entries;
}

// Rows not expanded yet may have children anywhere.
void ClearChildRanges(const MergeLevel& level, std::uint64_t rows) {
  CheckDevice(gpu::Memset(level.child_ranges, 0xFF, rows * 8), "clear perft child ranges");
}

}  // namespace

std::uint64_t MergedCounter::MinimumBudget(int max_depth) {
  return (kRootLevelWords + StoredLevels(max_depth) * kMinLevelWords + 2 * kMaxMergeRoots +
          kCounterWords) *
         8;
}

MergedCounter::MergedCounter(std::uint64_t budget_bytes, int max_depth) {
  RequireBudget(budget_bytes, MinimumBudget(max_depth), StoredLevels(max_depth));
  counters_ = DeviceBuffer<unsigned long long>(kCounterWords, "alloc perft counters");
  totals_ = DeviceBuffer<unsigned long long>(2 * kMaxMergeRoots, "alloc perft counters");
  const std::uint64_t cache_entries =
      CountCacheEntries(budget_bytes - MinimumBudget(max_depth), budget_bytes, max_depth);
  if (cache_entries != 0) {
    const std::uint64_t words = cache_entries * kCountCacheEntryWords;
    count_cache_words_ = DeviceBuffer<unsigned long long>(words, "alloc perft count cache");
    CheckDevice(gpu::AdviseRandomAccess(count_cache_words_.data(), words * 8),
                "advise perft count cache");
    CheckDevice(gpu::Memset(count_cache_words_.data(), 0, words * 8), "clear perft count cache");
    count_cache_ = {count_cache_words_.data(), cache_entries};
  }
  arena_ = MergeArena(
      budget_bytes / 8 - kCounterWords - 2 * kMaxMergeRoots - cache_entries * kCountCacheEntryWords,
      counters_.data());
  std::size_t cache_bytes = 0;
  CheckDevice(gpu::GetCacheBytes(&cache_bytes), "query device cache");
  if (cache_bytes != 0)
    deepest_pass_words_ = std::max<std::uint64_t>(cache_bytes / 2, kMinDeepestPassBytes) / 8;
  tallies_.resize(StoredLevels(max_depth) + 1);
  rates_.resize(tallies_.size());
}

std::uint64_t MergedCounter::BufferBytes() const {
  return (arena_.Words() + counters_.size() + totals_.size() + count_cache_words_.size()) * 8;
}

std::vector<PathCount> MergedCounter::ReadTotals(std::uint32_t roots) const {
  std::vector<unsigned long long> words(2 * std::size_t{roots});
  CheckDevice(gpu::CopyToHost(words.data(), totals_.data(), words.size() * 8), "read perft counts");
  std::vector<PathCount> totals;
  for (std::uint32_t r = 0; r < roots; ++r)
    totals.push_back(PathCount::FromWords(words[2 * r + 1], words[2 * r]));
  return totals;
}

std::uint32_t MergedCounter::UnitCount(std::size_t, int depth, std::uint32_t requested) const {
  return StoredLevels(depth) == 0 ? 1 : std::max<std::uint32_t>(1, requested);
}

void MergedCounter::CountUnits(const std::vector<Position>& roots, int depth, std::uint32_t units,
                               WorkUnitSource& source, const CountProgress& progress) {
  if (roots.size() > kMaxMergeRoots)
    throw std::runtime_error("more than " + std::to_string(kMaxMergeRoots) +
                             " roots in one merged count");
  Count count{static_cast<std::uint32_t>(roots.size()),
              !roots.empty() && (roots[0].status & status_bits::kWhiteToMove) != 0,
              progress,
              source,
              units,
              units > 1 && depth > 0};
  const PlacedLevel level0 = arena_.Place(0, kMinLevelRows, kMinLevelEntries);
  // Root r is row r of level 0, with one entry: one path from itself.
  std::vector<RampBits> rows;
  std::vector<unsigned long long> heads;
  std::vector<PathEntry> entries;
  std::vector<unsigned int> order;
  for (std::uint32_t r = 0; r < count.roots; ++r) {
    rows.push_back(TemplatedPackRamp(roots[r].board, roots[r].ep_mask, roots[r].status));
    heads.push_back(r);
    entries.push_back({std::uint64_t{r} << 8 | r, 1, kNoPathEntry, 0});
    order.push_back(r);
  }
  const MergeLevel& l0 = level0.level;
  CheckDevice(gpu::CopyToDevice(l0.rows, rows.data(), rows.size() * sizeof(RampBits)),
              "upload perft roots");
  CheckDevice(gpu::CopyToDevice(l0.heads, heads.data(), heads.size() * 8), "upload perft roots");
  CheckDevice(gpu::CopyToDevice(l0.entries, entries.data(), entries.size() * sizeof(PathEntry)),
              "upload perft roots");
  CheckDevice(gpu::CopyToDevice(l0.order, order.data(), order.size() * sizeof(unsigned int)),
              "upload perft roots");
  ClearChildRanges(l0, count.roots);
  if (count.cut_pending)
    CountBelow(count, level0, 0, 0, count.roots, depth, 1.0, {0, ~0ULL});
  else
    CountUnitsBelow(count, level0, 0, 0, count.roots, depth, 1.0);
}

// Cuts the count here, into hash ranges of the level below `level`, and
// counts the units the source hands out.
void MergedCounter::CountUnitsBelow(Count& count, const PlacedLevel& parents, int level,
                                    std::uint32_t first, std::uint32_t rows, int plies,
                                    double share) {
  count.cut_pending = false;
  count.source.CutAt(level + 1);
  const std::vector<HashRange> ranges = SplitRange({0, ~0ULL}, count.units);
  while (const std::optional<std::uint32_t> unit = count.source.Next()) {
    CheckDevice(gpu::Memset(totals_.data(), 0, 2 * std::size_t{count.roots} * 8),
                "clear perft counts");
    const HashRange& range = ranges[*unit];
    if (plies <= 0) {
      const std::vector<PathCount> ones(count.roots, 1);
      count.source.Done(*unit, ones);
      continue;
    }
    CountBelow(count, parents, level, first, rows, plies, share * RangeShare(range), range);
    const std::vector<PathCount> counts = ReadTotals(count.roots);
    for (const PathCount paths : counts) count.paths_done += paths;
    count.source.Done(*unit, counts);
  }
}

void MergedCounter::CreditLastPlies(Count& count, const PlacedLevel& parents, int level,
                                    std::uint32_t first, std::uint32_t rows, int plies,
                                    double share) {
  LaunchCreditRoots(MergedRows{&parents.level, first, rows, count.LevelWhite(level)}, plies,
                    count.roots, totals_.data(), count_cache_);
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  count.done += share;
  if (count.progress) {
    PathCount so_far = count.paths_done;
    for (const PathCount paths : ReadTotals(count.roots)) so_far += paths;
    count.progress(count.done, so_far);
  }
}

MergePass MergedCounter::Merge(const Count& count, const PlacedLevel& parents,
                                              int level, std::uint32_t first, std::uint32_t rows,
                                              const PlacedLevel& next, const HashRange& range) {
  const MergeLevel& out = next.level;
  CheckDevice(
      gpu::Memset(out.row_slots.words, 0xFF, (out.row_slots.count + out.entry_slots.count) * 8),
      "clear perft hash slots");
  // Every list starts empty: a row index that a batch of claims leaves
  // unused stays so, and the level's order leaves it out.
  static_assert(kNoPathEntry == ~0ULL);
  CheckDevice(gpu::Memset(out.heads, 0xFF, std::uint64_t{out.row_capacity} * 8),
              "clear perft list heads");
  CheckDevice(gpu::Memset(counters_.data(), 0, kCounterWords * 8), "clear perft counters");
  LaunchExpandMerge(MergedRows{&parents.level, first, rows, count.LevelWhite(level)}, out, range);
  unsigned long long words[kCounterWords] = {};
  CheckDevice(gpu::CopyToHost(words, counters_.data(), sizeof words), "read perft merge counters");
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  if (words[kMergeWeightOverflow] != 0)
    throw std::runtime_error("a position is reached by more than 2^64 paths");
  return {words[kMergeRowsMade],
          words[kMergeEntriesMade],
          words[kMergeChildrenRouted],
          words[kMergeParentsDone],
          words[kMergeFull] != 0,
          std::min<std::uint64_t>(words[kMergeRowsClaimed], out.row_capacity)};
}

// Credits the paths of `plies` plies below rows [first, first + rows) of
// `level` (laid out as `parents`) through their children in `range`, which
// stand for `share` of the count.
void MergedCounter::CountBelow(Count& count, const PlacedLevel& parents, int level,
                               std::uint32_t first, std::uint32_t rows, int plies, double share,
                               const HashRange& range) {
  if (plies <= kCountedPlies)
    return CreditLastPlies(count, parents, level, first, rows, plies, share);

  const std::uint64_t begin = Aligned(parents.kept);
  const bool deepest = plies - 1 == kCountedPlies;
  MergeRates& rates = rates_[static_cast<std::size_t>(level) + 1];
  if (!rates.observed) rates = rates_[static_cast<std::size_t>(level)];
  MergeTally& tally = tallies_[static_cast<std::size_t>(level) + 1];
  const MergePlanner planner(
      arena_.RoomFor(begin, static_cast<std::uint64_t>(std::max(0, plies - 1 - kCountedPlies))),
      rows, rates);
  const PlannedPass expected = planner.Expect(range);
  const std::uint64_t passes_needed = planner.PassesFor(expected.rows, expected.entries);
  // Units are cut at the deepest stored level, or at the first that takes
  // more than one pass: every level above is then made once, and a unit is
  // the same part of the count whatever the process that counts it.
  if (count.cut_pending && (deepest || passes_needed > 1))
    return CountUnitsBelow(count, parents, level, first, rows, plies, share);
  if (const std::uint64_t pieces = planner.ParentPieces(passes_needed); pieces > 1) {
    // Fewer parents per pass: each range pass expands them all again.
    const std::uint64_t piece = (rows + pieces - 1) / pieces;
    for (std::uint64_t at = 0; at < rows; at += piece) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, rows - at));
      CountBelow(count, parents, level, static_cast<std::uint32_t>(first + at), n, plies,
                 share * n / rows, range);
    }
    return;
  }

  std::vector<PlannedPass> passes;
  MergePlanner::Push(expected,
                     deepest ? planner.DeepestPasses(expected, passes_needed, deepest_pass_words_)
                             : passes_needed,
                     passes);
  while (!passes.empty()) {
    const PlannedPass planned = passes.back();
    passes.pop_back();
    const PassTables tables = planner.TablesFor(planned);
    const PlacedLevel next = arena_.Place(begin, tables.rows, tables.entries);
    const MergePass pass = Merge(count, parents, level, first, rows, next, planned.range);
    if (pass.overflowed) {
      ++tally.retries;
      const MergePlanner::Overflow overflow = planner.AfterOverflow(planned, tables, pass);
      if (count.cut_pending && overflow.parts > 1) {
        // The level does not fit one pass after all: the units are cut here,
        // sized from what the pass saw.
        MergePlanner::Widen(planned, overflow, rates);
        return CountUnitsBelow(count, parents, level, first, rows, plies, share);
      }
      MergePlanner::Push(MergePlanner::Replanned(planned, overflow), overflow.parts, passes);
      continue;
    }
    ++tally.passes;
    tally.children += pass.children;
    tally.rows += pass.rows;
    tally.entries += pass.entries;
    planner.Observe(pass, planned.range, rates);
    LaunchOrderRows(next.level, static_cast<std::uint32_t>(pass.row_indices),
                    static_cast<std::uint32_t>(pass.rows), planned.range);
    CheckDevice(gpu::GetLastError(), "conveyor kernel");
    ClearChildRanges(next.level, pass.rows);
    CountBelow(count, next, level + 1, 0, static_cast<std::uint32_t>(pass.rows), plies - 1,
               share * RangeShare(planned.range) / RangeShare(range), {0, ~0ULL});
  }
}
