#include "counting/subtree_count.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "launch/conveyor_launch.h"
#include "launch/read_counter.h"

namespace {

constexpr std::uint64_t kRowBytes = sizeof(RampBits);
constexpr std::uint64_t kCounterWords = 4;
// No position has more than 218 legal moves.
constexpr std::uint64_t kMinLevelRows = 256;
// Levels grow about this much per ply; later levels get the larger share.
constexpr double kLevelGrowth = 24;

// Levels below the counted position that are ever written: the last two
// plies are counted from the level above them. At least one, so that even
// the shallowest count has a budget to check.
int ExpansionLevels(int max_depth) { return std::max(1, max_depth - 2); }

}  // namespace

std::uint64_t SubtreeCounter::MinimumBudget(int max_depth) {
  return (1 + ExpansionLevels(max_depth) * kMinLevelRows) * kRowBytes +
         kCounterWords * sizeof(unsigned long long);
}

SubtreeCounter::SubtreeCounter(std::uint64_t budget_bytes, int max_depth) {
  const std::uint64_t minimum = MinimumBudget(max_depth);
  RequireBudget(budget_bytes, minimum, static_cast<std::uint64_t>(ExpansionLevels(max_depth)));
  const int expansion_levels = ExpansionLevels(max_depth);
  // Every level gets its minimum, and the rest of the budget is shared out
  // in proportion to the level's expected size.
  const double spare_rows = static_cast<double>((budget_bytes - minimum) / kRowBytes);
  double weights = 0;
  for (int k = 1; k <= expansion_levels; ++k)
    weights += std::pow(kLevelGrowth, k - expansion_levels);
  counters_ = DeviceBuffer<unsigned long long>(kCounterWords, "alloc perft counters");
  levels_.emplace_back(1, "alloc perft level");
  for (int k = 1; k <= expansion_levels; ++k) {
    const double share = std::pow(kLevelGrowth, k - expansion_levels) / weights;
    const double rows = static_cast<double>(kMinLevelRows) + std::floor(spare_rows * share);
    levels_.emplace_back(
        static_cast<std::size_t>(std::min(rows, double{std::numeric_limits<std::uint32_t>::max()})),
        "alloc perft level");
  }
}

std::uint64_t SubtreeCounter::BufferBytes() const {
  std::uint64_t bytes = counters_.size() * sizeof(unsigned long long);
  for (const DeviceBuffer<RampBits>& level : levels_) bytes += level.size() * kRowBytes;
  return bytes;
}

std::vector<std::uint32_t> SubtreeCounter::LevelCapacities() const {
  std::vector<std::uint32_t> capacities;
  for (const DeviceBuffer<RampBits>& level : levels_)
    capacities.push_back(static_cast<std::uint32_t>(level.size()));
  return capacities;
}

void SubtreeCounter::Upload(const Position& position) {
  const RampBits row = TemplatedPackRamp(position.board, position.ep_mask, position.status);
  CheckDevice(gpu::CopyToDevice(levels_[0].data(), &row, sizeof row), "upload perft position");
  root_white_ = (position.status & status_bits::kWhiteToMove) != 0;
}

// Rows of odd levels have the other side to move than the counted position.
bool SubtreeCounter::LevelWhite(int level) const { return root_white_ != (level % 2 == 1); }

// The children of `rows` rows of `level` from `first` on, into level + 1;
// returns their number, also when it passes the level's capacity.
std::uint64_t SubtreeCounter::Expand(int level, std::uint64_t first, std::uint32_t rows) {
  const DeviceBuffer<RampBits>& next = levels_[static_cast<std::size_t>(level) + 1];
  CheckDevice(gpu::Memset(counters_.data(), 0, sizeof(unsigned long long)), "clear perft count");
  LaunchExpandSide(FrontierInput(levels_[static_cast<std::size_t>(level)].data() + first, rows,
                                 LevelWhite(level)),
                   next.data(), static_cast<std::uint32_t>(next.size()), counters_.data());
  const std::uint64_t children = ReadCounter(counters_.data());
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  return children;
}

PathCount SubtreeCounter::Count(const Position& position, int depth,
                                const std::function<void(double)>& progress) {
  if (depth <= 0) return 1;
  Upload(position);
  done_ = 0;
  progress_ = &progress;
  const PathCount count = CountBelow(0, 1, depth, 1.0);
  progress_ = nullptr;
  return count;
}

// Paths of `plies` plies below the `rows` rows of `level`, which stand for
// `share` of the whole count.
PathCount SubtreeCounter::CountBelow(int level, std::uint32_t rows, int plies, double share) {
  if (plies <= 2) {
    // Each GPU thread adds its sums to the counters once: four rows per
    // thread keep those atomic adds few (they contend on the CPU stand-in),
    // and a large frontier still spreads over tens of thousands of threads.
    const WaveInput counted{levels_[static_cast<std::size_t>(level)].data(), rows,
                            LaunchGrid((rows + 3) / 4), LevelWhite(level)};
    CheckDevice(gpu::Memset(counters_.data(), 0, kCounterWords * sizeof(unsigned long long)),
                "clear perft counters");
    const WaveCounters counters{counters_.data(), counters_.data() + 1, counters_.data() + 2,
                                counters_.data() + 3};
    if (plies == 1)
      LaunchCountMoves(counted, counters);
    else
      LaunchCountTwoPly(counted, counters);
    const std::uint64_t leaves = ReadCounter(counters.total);
    CheckDevice(gpu::GetLastError(), "conveyor kernel");
    done_ += share;
    if (progress_ != nullptr && *progress_) (*progress_)(done_);
    return leaves;
  }

  const std::uint64_t capacity = levels_[static_cast<std::size_t>(level) + 1].size();
  PathCount total = 0;
  std::uint64_t piece = rows;
  for (std::uint64_t first = 0; first < rows;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, rows - first));
    const std::uint64_t children = Expand(level, first, n);
    if (children > capacity) {
      if (n == 1) throw std::runtime_error("a position has more children than a level holds");
      // Too many for the next level: retry a piece sized from what this one
      // gave, with room to spare.
      piece = std::max<std::uint64_t>(
          1, static_cast<std::uint64_t>(0.9 * n * static_cast<double>(capacity) /
                                        static_cast<double>(children)));
      piece = std::min<std::uint64_t>(piece, n - 1);
      continue;
    }
    total +=
        CountBelow(level + 1, static_cast<std::uint32_t>(children), plies - 1, share * n / rows);
    first += n;
  }
  return total;
}

std::uint32_t SubtreeCounter::UnitCount(std::size_t roots, int, std::uint32_t) const {
  return static_cast<std::uint32_t>(roots);
}

void SubtreeCounter::CountUnits(const std::vector<Position>& roots, int depth, std::uint32_t,
                                WorkUnitSource& source, const CountProgress& progress) {
  source.CutAt(0);
  const auto share_per_root = 1.0 / static_cast<double>(roots.size());
  double before = 0;
  PathCount so_far = 0;
  while (const std::optional<std::uint32_t> unit = source.Next()) {
    std::vector<PathCount> counts(roots.size());
    counts[*unit] = Count(roots[*unit], depth, [&](double share) {
      if (progress) progress(before + share * share_per_root, so_far);
    });
    before += share_per_root;
    so_far += counts[*unit];
    if (progress) progress(before, so_far);
    source.Done(*unit, counts);
  }
}
