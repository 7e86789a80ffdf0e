// Perft on the conveyor in bounded memory. The paths below a position are
// counted level by level, depth first: level k holds positions k plies
// below the counted one. A level's rows are expanded into the next level a
// piece at a time, each piece as large as the next level can hold, and each
// piece is counted to the end before the next one is expanded, so the
// buffers never outgrow their budget whatever the depth. The last two plies
// are counted directly and never stored.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "chess/position.h"
#include "counting/path_counter.h"
#include "kernels/layout/ramp_bits.h"
#include "launch/device_buffer.h"

// Counts every path's position apart: nothing is merged.
class SubtreeCounter : public PathCounter {
 public:
  // Level buffers for counts of up to `max_depth` plies within
  // `budget_bytes`. Throws std::runtime_error when the budget cannot hold
  // one position's children on every level.
  SubtreeCounter(std::uint64_t budget_bytes, int max_depth);

  // The least budget that holds one position's children on every level.
  static std::uint64_t MinimumBudget(int max_depth);

  // A unit per root: root u is unit u.
  std::uint32_t UnitCount(std::size_t roots, int depth, std::uint32_t requested) const override;
  void CountUnits(const std::vector<Position>& roots, int depth, std::uint32_t units,
                  WorkUnitSource& source, const CountProgress& progress = {}) override;

  std::uint64_t BufferBytes() const override;

  // Rows each level holds; level 0 holds the counted position.
  std::vector<std::uint32_t> LevelCapacities() const;

 private:
  // Paths of `depth` plies below `position` (1 for depth 0), depth at most
  // the constructor's max_depth. `progress` is told the share of the count
  // done so far, after every piece that reaches the last plies.
  PathCount Count(const Position& position, int depth,
                  const std::function<void(double)>& progress);
  PathCount CountBelow(int level, std::uint32_t rows, int plies, double share);
  void Upload(const Position& position);
  bool LevelWhite(int level) const;
  std::uint64_t Expand(int level, std::uint64_t first, std::uint32_t rows);

  std::vector<DeviceBuffer<RampBits>> levels_;
  DeviceBuffer<unsigned long long> counters_;  // total, terminal, intermediate, parent_terminal
  bool root_white_ = false;
  double done_ = 0;
  const std::function<void(double)>* progress_ = nullptr;
};
