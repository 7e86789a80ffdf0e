#include "host/merged_count.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/merge_launch.h"
#include "kernels/ramp_bits.h"

namespace {

// Words of the arena (8 bytes each) per row and per path entry: the row,
// its list head, its child ranges and two hash slots; the entry and two
// slots.
constexpr std::uint64_t kRowWords = sizeof(RampBits) / 8;
constexpr std::uint64_t kEntryWords = sizeof(PathEntry) / 8;
constexpr std::uint64_t kWordsPerRow = kRowWords + 2 + 2;
constexpr std::uint64_t kWordsPerEntry = kEntryWords + 2;
// No position has more than 218 legal moves, nor a count more roots.
constexpr std::uint64_t kMinLevelRows = 256;
constexpr std::uint64_t kMinLevelEntries = kMaxMergeRoots;
// Two slots per item, and a slot's index is found from 32 hash bits.
constexpr std::uint64_t kMaxLevelItems = (std::uint64_t{1} << 31) - 2;
// Entries kept 32-byte aligned (and so rows 16): each level starts on a
// multiple of four words, and so do its entries.
constexpr std::uint64_t kMinLevelWords =
    kMinLevelRows * kWordsPerRow + kMinLevelEntries * kWordsPerEntry + 6;
constexpr std::uint64_t kCounterWords = kMergeCounterWords;
// A pass aims to fill this share of its room, so an estimate a little short
// still fits.
constexpr double kPassFill = 0.8;
// Beyond this many hash ranges for one set of parents, the parents are
// split instead: every range pass expands again those of its parents with
// children in its range.
constexpr std::uint64_t kMaxRangesPerParents = 32;
// A pass of the deepest level is kept within half the device's cache (and
// at least this) where the parents allow: its inserts, the bulk of merging,
// then hit the cache.
// Depth 9 of the start position ran 6% faster in passes of a quarter GiB
// than in one pass of two GiB, on a host with a 480 MiB L3.
constexpr std::uint64_t kMinDeepestPassBytes = std::uint64_t{16} << 20;

std::uint64_t Aligned(std::uint64_t word) { return (word + 3) & ~std::uint64_t{3}; }

// Plies counted from the last stored level without storing them. Merging
// the level below it would cost more than it saves: on this hardware a
// merge costs about what a two-ply count does, and the last level merges
// least (about a third of its children are repeats).
constexpr int kCountedPlies = 3;

// Levels below the roots that are ever stored.
std::uint64_t StoredLevels(int max_depth) {
  return static_cast<std::uint64_t>(std::max(0, max_depth - kCountedPlies));
}

// Share of all hashes that the range holds.
double RangeShare(const HashRange& range) {
  return (static_cast<double>(range.last - range.first) + 1) / 18446744073709551616.0;
}

// `parts` consecutive ranges of about equal width that cover `range`.
std::vector<HashRange> SplitRange(const HashRange& range, std::uint64_t parts) {
  const PathCount span = PathCount{range.last - range.first} + 1;
  parts = std::max<std::uint64_t>(1, parts);
  if (span < parts) parts = span.Low();
  std::vector<HashRange> ranges;
  for (std::uint64_t i = 0; i < parts; ++i) {
    ranges.push_back(
        {(range.first + span * i / parts).Low(), (range.first + span * (i + 1) / parts - 1).Low()});
  }
  return ranges;
}

// Rows not expanded yet may have children anywhere.
void ClearChildRanges(const MergeLevel& level, std::uint64_t rows) {
  CheckDevice(gpu::Memset(level.child_ranges, 0xFF, rows * 8), "clear perft child ranges");
}

std::uint64_t CeilRatio(double value, double by) {
  return static_cast<std::uint64_t>(std::ceil(value / by));
}

}  // namespace

std::uint64_t MergedCounter::MinimumBudget(int max_depth) {
  const std::uint64_t root_words =
      Aligned(kMinLevelRows * (kRowWords + 2) + 3) + kMinLevelEntries * kEntryWords;
  return (root_words + StoredLevels(max_depth) * kMinLevelWords + 2 * kMaxMergeRoots +
          kCounterWords) *
         8;
}

MergedCounter::MergedCounter(std::uint64_t budget_bytes, int max_depth) {
  RequireBudget(budget_bytes, MinimumBudget(max_depth), StoredLevels(max_depth));
  counters_ = DeviceBuffer<unsigned long long>(kCounterWords, "alloc perft counters");
  totals_ = DeviceBuffer<unsigned long long>(2 * kMaxMergeRoots, "alloc perft counters");
  arena_ = DeviceBuffer<unsigned long long>(budget_bytes / 8 - kCounterWords - 2 * kMaxMergeRoots,
                                            "alloc perft levels");
  // The hash slots and rows are read at random.
  CheckDevice(gpu::AdviseRandomAccess(arena_.data(), arena_.size() * 8), "advise perft levels");
  std::size_t cache_bytes = 0;
  CheckDevice(gpu::GetCacheBytes(&cache_bytes), "query device cache");
  if (cache_bytes != 0)
    deepest_pass_words_ = std::max<std::uint64_t>(cache_bytes / 2, kMinDeepestPassBytes) / 8;
  tallies_.resize(StoredLevels(max_depth) + 1);
  rates_.resize(tallies_.size());
}

std::uint64_t MergedCounter::BufferBytes() const {
  return (arena_.size() + counters_.size() + totals_.size()) * 8;
}

MergedCounter::PlacedLevel MergedCounter::Place(std::uint64_t begin, std::uint64_t rows,
                                                std::uint64_t entries) const {
  unsigned long long* base = arena_.data() + Aligned(begin);
  unsigned long long* heads = base + rows * kRowWords;
  unsigned long long* child_ranges = heads + rows;
  unsigned long long* entry_words = arena_.data() + Aligned(static_cast<std::uint64_t>(
                                                        child_ranges + rows - arena_.data()));
  unsigned long long* row_slots = entry_words + entries * kEntryWords;
  unsigned long long* entry_slots = row_slots + 2 * rows;
  const MergeLevel level{reinterpret_cast<RampBits*>(base),
                         heads,
                         child_ranges,
                         static_cast<unsigned int>(rows),
                         reinterpret_cast<PathEntry*>(entry_words),
                         static_cast<unsigned int>(entries),
                         {row_slots, 2 * rows},
                         {entry_slots, 2 * entries},
                         counters_.data()};
  return {level, static_cast<std::uint64_t>(row_slots - arena_.data())};
}

// Words the level starting at `begin` may take when its parents have
// `plies` plies to go: all the rest for the last stored level, else at most
// half, leaving the levels below it their minimum.
std::uint64_t MergedCounter::RoomFor(std::uint64_t begin, int plies) const {
  const std::uint64_t available = arena_.size() - std::min<std::uint64_t>(arena_.size(), begin);
  const std::uint64_t deeper = static_cast<std::uint64_t>(std::max(0, plies - 1 - kCountedPlies));
  if (deeper == 0) return available;
  return std::max(kMinLevelWords,
                  std::min(available - std::min(available, deeper * kMinLevelWords), available / 2));
}

bool MergedCounter::LevelWhite(int level) const { return roots_white_ != (level % 2 == 1); }

std::vector<PathCount> MergedCounter::ReadTotals() const {
  std::vector<unsigned long long> words(2 * std::size_t{roots_});
  CheckDevice(gpu::CopyToHost(words.data(), totals_.data(), words.size() * 8),
              "read perft counts");
  std::vector<PathCount> totals;
  for (std::uint32_t r = 0; r < roots_; ++r)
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
  roots_ = static_cast<std::uint32_t>(roots.size());
  roots_white_ = !roots.empty() && (roots[0].status & status_bits::kWhiteToMove) != 0;
  const PlacedLevel level0 = Place(0, kMinLevelRows, kMinLevelEntries);
  // Root r is row r of level 0, with one entry: one path from itself.
  std::vector<RampBits> rows;
  std::vector<unsigned long long> heads;
  std::vector<PathEntry> entries;
  for (std::uint32_t r = 0; r < roots_; ++r) {
    rows.push_back(TemplatedPackRamp(roots[r].board, roots[r].ep_mask, roots[r].status));
    heads.push_back(r);
    entries.push_back({std::uint64_t{r} << 8 | r, 1, kNoPathEntry, 0});
  }
  const MergeLevel& l0 = level0.level;
  CheckDevice(gpu::CopyToDevice(l0.rows, rows.data(), rows.size() * sizeof(RampBits)),
              "upload perft roots");
  CheckDevice(gpu::CopyToDevice(l0.heads, heads.data(), heads.size() * 8), "upload perft roots");
  CheckDevice(gpu::CopyToDevice(l0.entries, entries.data(), entries.size() * sizeof(PathEntry)),
              "upload perft roots");
  ClearChildRanges(l0, roots_);
  done_ = 0;
  paths_done_ = 0;
  progress_ = &progress;
  source_ = &source;
  units_ = units;
  cut_pending_ = units > 1 && depth > 0;
  if (cut_pending_)
    CountBelow(level0, 0, 0, roots_, depth, 1.0, {0, ~0ULL});
  else
    CountUnitsBelow(level0, 0, 0, roots_, depth, 1.0);
  progress_ = nullptr;
  source_ = nullptr;
}

// Cuts the count here, into hash ranges of the level below `level`, and
// counts the units the source hands out.
void MergedCounter::CountUnitsBelow(const PlacedLevel& parents, int level, std::uint32_t first,
                                    std::uint32_t rows, int plies, double share) {
  cut_pending_ = false;
  source_->CutAt(level + 1);
  const std::vector<HashRange> ranges = SplitRange({0, ~0ULL}, units_);
  while (const std::optional<std::uint32_t> unit = source_->Next()) {
    CheckDevice(gpu::Memset(totals_.data(), 0, 2 * std::size_t{roots_} * 8),
                "clear perft counts");
    const HashRange& range = ranges[*unit];
    if (plies <= 0) {
      const std::vector<PathCount> ones(roots_, 1);
      source_->Done(*unit, ones);
      continue;
    }
    CountBelow(parents, level, first, rows, plies, share * RangeShare(range), range);
    const std::vector<PathCount> counts = ReadTotals();
    for (const PathCount count : counts) paths_done_ += count;
    source_->Done(*unit, counts);
  }
}

void MergedCounter::CreditLastPlies(const PlacedLevel& parents, int level, std::uint32_t first,
                                    std::uint32_t rows, int plies, double share) {
  LaunchCreditRoots(MergedRows{&parents.level, first, rows, LevelWhite(level)}, plies, roots_,
                    totals_.data());
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  done_ += share;
  if (progress_ != nullptr && *progress_) {
    PathCount so_far = paths_done_;
    for (const PathCount count : ReadTotals()) so_far += count;
    (*progress_)(done_, so_far);
  }
}

MergedCounter::MergePass MergedCounter::Merge(const PlacedLevel& parents, int level,
                                              std::uint32_t first, std::uint32_t rows,
                                              const PlacedLevel& next, const HashRange& range) {
  const MergeLevel& out = next.level;
  CheckDevice(gpu::Memset(out.row_slots.words, 0xFF,
                          (out.row_slots.count + out.entry_slots.count) * 8),
              "clear perft hash slots");
  CheckDevice(gpu::Memset(counters_.data(), 0, kCounterWords * 8), "clear perft counters");
  LaunchExpandMerge(MergedRows{&parents.level, first, rows, LevelWhite(level)}, out, range);
  unsigned long long words[kCounterWords] = {};
  CheckDevice(gpu::CopyToHost(words, counters_.data(), sizeof words), "read perft merge counters");
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  if (words[kMergeWeightOverflow] != 0)
    throw std::runtime_error("a position is reached by more than 2^64 paths");
  return {words[kMergeRowsClaimed], words[kMergeEntriesClaimed], words[kMergeChildrenRouted],
          words[kMergeParentsDone]};
}

// Credits the paths of `plies` plies below rows [first, first + rows) of
// `level` (laid out as `parents`) through their children in `range`, which
// stand for `share` of the count.
void MergedCounter::CountBelow(const PlacedLevel& parents, int level, std::uint32_t first,
                               std::uint32_t rows, int plies, double share,
                               const HashRange& range) {
  if (plies <= kCountedPlies) return CreditLastPlies(parents, level, first, rows, plies, share);

  const std::uint64_t begin = Aligned(parents.kept);
  const std::uint64_t room = RoomFor(begin, plies);
  MergeRates& rates = rates_[static_cast<std::size_t>(level) + 1];
  if (!rates.observed) rates = rates_[static_cast<std::size_t>(level)];
  MergeTally& tally = tallies_[static_cast<std::size_t>(level) + 1];
  // The most rows and entries the room holds, in the proportion last seen;
  // the alignment of the level and of its entries takes up to six words.
  const std::uint64_t usable = room - 6;
  const double entries_per_row = std::max(1.0, 1.25 * rates.entries_per_row);
  const std::uint64_t max_rows = std::min<std::uint64_t>(
      kMaxLevelItems, static_cast<std::uint64_t>(static_cast<double>(usable) /
                                                 (kWordsPerRow + kWordsPerEntry * entries_per_row)));
  const std::uint64_t max_entries = std::min<std::uint64_t>(
      kMaxLevelItems, (usable - max_rows * kWordsPerRow) / kWordsPerEntry);
  // Ranges to cover, each with the rows and entries it is expected to make.
  struct PlannedRange {
    HashRange range;
    double rows;
    double entries;
  };
  const auto ranges_for = [&](double rows_expected, double entries_expected) {
    return std::max(CeilRatio(rows_expected, kPassFill * static_cast<double>(max_rows)),
                    CeilRatio(entries_expected, kPassFill * static_cast<double>(max_entries)));
  };
  const auto plan = [&](const HashRange& whole, double rows_expected, double entries_expected,
                        std::uint64_t parts, std::vector<PlannedRange>& stack) {
    const std::vector<HashRange> pieces = SplitRange(whole, parts);
    const auto n = static_cast<double>(pieces.size());
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
      stack.push_back({*piece, rows_expected / n, entries_expected / n});
  };

  const double rows_expected = static_cast<double>(rows) * rates.children_per_parent *
                               rates.rows_per_child * RangeShare(range);
  const double entries_expected = rows_expected * rates.entries_per_row;
  const std::uint64_t ranges_needed = ranges_for(rows_expected, entries_expected);
  // Units are cut at the deepest stored level, or at the first that takes
  // more than one pass: every level above is then made once, and a unit is
  // the same part of the count whatever the process that counts it.
  if (cut_pending_ && (plies - 1 == kCountedPlies || ranges_needed > 1))
    return CountUnitsBelow(parents, level, first, rows, plies, share);
  if (ranges_needed > kMaxRangesPerParents && rows > 1) {
    // Fewer parents per pass: each range pass expands them all again.
    const std::uint64_t pieces = std::min<std::uint64_t>(
        rows, CeilRatio(static_cast<double>(ranges_needed), kMaxRangesPerParents));
    const std::uint64_t piece = (rows + pieces - 1) / pieces;
    for (std::uint64_t at = 0; at < rows; at += piece) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, rows - at));
      CountBelow(parents, level, static_cast<std::uint32_t>(first + at), n, plies,
                 share * n / rows, range);
    }
    return;
  }

  // The deepest level's passes are kept within the cache where that takes
  // no more ranges than the parents may have: splitting them loses merging.
  std::uint64_t ranges_planned = ranges_needed;
  if (plies - 1 == kCountedPlies) {
    const double words_expected = rows_expected * static_cast<double>(kWordsPerRow) +
                                  entries_expected * static_cast<double>(kWordsPerEntry);
    const std::uint64_t ranges_in_cache =
        CeilRatio(words_expected, kPassFill * static_cast<double>(deepest_pass_words_));
    ranges_planned = std::max(ranges_needed, std::min(ranges_in_cache, kMaxRangesPerParents));
  }
  std::vector<PlannedRange> ranges;
  plan(range, rows_expected, entries_expected, ranges_planned, ranges);
  while (!ranges.empty()) {
    const PlannedRange planned = ranges.back();
    const HashRange piece = planned.range;
    ranges.pop_back();
    // Tables no larger than the pass needs: clearing them costs their size.
    const std::uint64_t pass_rows = std::min<std::uint64_t>(
        max_rows, static_cast<std::uint64_t>(1.25 * planned.rows) + kMinLevelRows);
    const std::uint64_t pass_entries = std::min<std::uint64_t>(
        max_entries, static_cast<std::uint64_t>(1.25 * planned.entries) + kMinLevelEntries);
    const PlacedLevel next = Place(begin, pass_rows, pass_entries);
    const MergePass pass = Merge(parents, level, first, rows, next, piece);
    if (pass.rows > pass_rows || pass.entries > pass_entries) {
      ++tally.retries;
      // The pass stopped once full: the parents it expanded filled the room.
      const double scale =
          static_cast<double>(rows) / static_cast<double>(std::max<std::uint64_t>(1, pass.parents));
      const double rows_seen = static_cast<double>(std::min(pass.rows, pass_rows)) * scale;
      const double entries_seen = static_cast<double>(std::min(pass.entries, pass_entries)) * scale;
      std::uint64_t parts = ranges_for(rows_seen, entries_seen);
      if (pass_rows == max_rows || pass_entries == max_entries) {
        if (piece.first == piece.last)
          throw std::runtime_error("more distinct positions share one hash than a level holds");
        parts = std::max<std::uint64_t>(parts, 2);
      }
      if (cut_pending_ && parts > 1) {
        // The level does not fit one pass after all: the units are cut here,
        // sized from what the pass saw.
        rates.rows_per_child *= std::max(1.0, rows_seen / planned.rows);
        rates.entries_per_row =
            std::max(rates.entries_per_row, entries_seen / std::max(1.0, rows_seen));
        return CountUnitsBelow(parents, level, first, rows, plies, share);
      }
      plan(piece, std::max(rows_seen, 1.25 * planned.rows),
           std::max(entries_seen, 1.25 * planned.entries), parts, ranges);
      continue;
    }
    ++tally.passes;
    tally.children += pass.children;
    tally.rows += pass.rows;
    tally.entries += pass.entries;
    if (pass.rows > 0) {
      rates.children_per_parent =
          static_cast<double>(pass.children) / (rows * RangeShare(piece));
      rates.rows_per_child = static_cast<double>(pass.rows) / static_cast<double>(pass.children);
      rates.entries_per_row = static_cast<double>(pass.entries) / static_cast<double>(pass.rows);
      rates.observed = true;
    }
    ClearChildRanges(next.level, pass.rows);
    CountBelow(next, level + 1, 0, static_cast<std::uint32_t>(pass.rows), plies - 1,
               share * RangeShare(piece) / RangeShare(range), {0, ~0ULL});
  }
}
