/*
 * Counts paths below a list of roots by splitting them by side to move, running each side through
 * the virtual CountUnits to its end, and putting the results back in the caller's order. A local
 * work source hands the counter every unit in turn and sums what it reports, so one process does
 * the whole count. Apart from that, the budget check throws before a counter allocates anything,
 * and a single position can be expanded on the device into its children.
 */
#include "counting/path_counter.h"

#include <stdexcept>

#include "device/runtime.h"
#include "kernels/layout/ramp_bits.h"
#include "launch/conveyor_launch.h"
#include "launch/device_buffer.h"
#include "launch/read_counter.h"

namespace {

// Every unit, in order, summed per root.
class AllUnits : public WorkUnitSource {
 public:
  // Sums start at zero, one per root, so a root keeps 0 until some unit reports paths for it.
  AllUnits(std::uint32_t units, std::size_t roots) : units_(units), counts_(roots) {}
  void CutAt(int) override {}
  std::optional<std::uint32_t> Next() override {
    if (next_ == units_) return std::nullopt;
    return next_++;
  }
  // Units cover disjoint parts of the count, so plain addition gives each root's total; `counts`
  // must hold an entry for every root.
  void Done(std::uint32_t, const std::vector<PathCount>& counts) override {
    for (std::size_t r = 0; r < counts_.size(); ++r) counts_[r] += counts[r];
  }
  const std::vector<PathCount>& Counts() const { return counts_; }

 private:
  std::uint32_t units_;
  std::uint32_t next_ = 0;
  std::vector<PathCount> counts_;
};

bool WhiteToMove(const Position& position) {
  return (position.status & status_bits::kWhiteToMove) != 0;
}

}  // namespace

std::vector<PathCount> PathCounter::CountEach(const std::vector<Position>& roots, int depth,
                                              const CountProgress& progress) {
  // At depth 0 each root is its own single path. Returning here also keeps roots[0] below from
  // being read on an empty list.
  if (depth <= 0 || roots.empty()) return std::vector<PathCount>(roots.size(), depth <= 0 ? 1 : 0);
  // Roots of each side to move are counted apart, each side's in one count.
  std::vector<PathCount> counts(roots.size());
  double share_before = 0;
  PathCount paths_before = 0;
  // A merged count takes the side to move of a whole level from its first root, so one call must
  // not mix sides.
  for (const bool white : {WhiteToMove(roots[0]), !WhiteToMove(roots[0])}) {
    std::vector<Position> side;
    std::vector<std::size_t> where;
    for (std::size_t r = 0; r < roots.size(); ++r) {
      if (WhiteToMove(roots[r]) != white) continue;
      side.push_back(roots[r]);
      where.push_back(r);
    }
    if (side.empty()) continue;
    // With 3 of 4 roots on the first side, its progress runs from 0 to 0.75 and the other side's
    // from 0.75 to 1.
    const double side_share = static_cast<double>(side.size()) / static_cast<double>(roots.size());
    const std::uint32_t unit_count = UnitCount(side.size(), depth, 1);
    AllUnits units(unit_count, side.size());
    CountUnits(side, depth, unit_count, units,
               [&](double share, PathCount paths) {
                 if (progress) progress(share_before + share * side_share, paths_before + paths);
               });
    for (std::size_t i = 0; i < side.size(); ++i) {
      // `where` holds each root's index in the caller's list, undoing the split.
      counts[where[i]] = units.Counts()[i];
      paths_before += units.Counts()[i];
    }
    share_before += side_share;
  }
  return counts;
}

void RequireBudget(std::uint64_t budget_bytes, std::uint64_t minimum_bytes, std::uint64_t levels) {
  if (budget_bytes >= minimum_bytes) return;
  // The budget is rounded down and the need up, so 1.5 MiB against 1.6 reads as 1 and 2, not as
  // equal figures.
  throw std::runtime_error("a budget of " + std::to_string(budget_bytes >> 20) +
                           " MiB cannot hold one position's children on each of the " +
                           std::to_string(levels) + " levels (" +
                           std::to_string((minimum_bytes + (1 << 20) - 1) >> 20) + " MiB needed)");
}

std::vector<Position> ConveyorChildren(const Position& position) {
  constexpr std::uint32_t kMaxChildren = 256;  // no position has more than 218 moves
  const DeviceBuffer<RampBits> parent(1, "alloc perft position");
  const DeviceBuffer<RampBits> children(kMaxChildren, "alloc perft children");
  const DeviceBuffer<unsigned long long> count(1, "alloc perft counters");
  const RampBits row = TemplatedPackRamp(position.board, position.ep_mask, position.status);
  CheckDevice(gpu::CopyToDevice(parent.data(), &row, sizeof row), "upload perft position");
  CheckDevice(gpu::Memset(count.data(), 0, sizeof(unsigned long long)), "clear perft count");
  LaunchExpandSide(
      FrontierInput(parent.data(), 1, (position.status & status_bits::kWhiteToMove) != 0),
      children.data(), kMaxChildren, count.data());
  // Read before the rows, since it sizes the copy back to the host.
  const std::uint64_t n = ReadCounter(count.data());
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  std::vector<RampBits> rows(n);
  CheckDevice(gpu::CopyToHost(rows.data(), children.data(), n * sizeof(RampBits)),
              "copy perft children");
  std::vector<Position> result;
  for (const RampBits& child : rows) result.push_back(TemplatedUnpackRamp(child));
  return result;
}
