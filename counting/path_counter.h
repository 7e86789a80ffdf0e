// What varnock-perft asks of a counter: the paths below each of a list of
// roots, in bounded device memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chess/position.h"
#include "counting/path_count.h"

// Told, as a count goes on, the share of it done and the paths counted so
// far (for the roots as a whole).
using CountProgress = std::function<void(double share, PathCount paths_so_far)>;

// The pieces a count is cut into, handed out one at a time: all to this
// process, or shared with other processes, which take them as they are free.
class WorkUnitSource {
 public:
  virtual ~WorkUnitSource() = default;

  // Told once, before the first Next, where the units were cut: what a unit
  // holds depends on it, so units of counts cut elsewhere are not the same.
  virtual void CutAt(int plies_below_roots) = 0;

  // The next unit to count here, or nothing once all are handed out.
  virtual std::optional<std::uint32_t> Next() = 0;

  // Unit `unit` is counted: the paths it holds below each root.
  virtual void Done(std::uint32_t unit, const std::vector<PathCount>& counts) = 0;
};

// Rows of one level over a count, before and after merging.
struct MergeTally {
  std::uint64_t children = 0;  // children merged into the level
  std::uint64_t rows = 0;      // distinct positions they made
  std::uint64_t entries = 0;   // (position, root) pairs among them
  std::uint64_t passes = 0;    // merge passes that fitted
  std::uint64_t retries = 0;   // passes redone because the level overflowed
};

class PathCounter {
 public:
  virtual ~PathCounter() = default;

  // Whether the counter merges identical positions, and what merging did on
  // each level since construction (index = plies below the roots).
  virtual bool Merges() const { return false; }
  virtual std::vector<MergeTally> MergeTallies() const { return {}; }

  // Paths of `depth` plies below each root (1 for depth 0), in the roots'
  // order; depth at most the counter's maximum.
  std::vector<PathCount> CountEach(const std::vector<Position>& roots, int depth,
                                   const CountProgress& progress = {});

  // The units a count of `depth` plies below `roots` roots is cut into when
  // `requested` are asked for. Every unit is a fixed part of the count: the
  // same arguments always cut the same units.
  virtual std::uint32_t UnitCount(std::size_t roots, int depth, std::uint32_t requested) const = 0;

  // Counts the units that `source` hands out, of the `units` (from
  // UnitCount) the count of `depth` plies below `roots` is cut into. The
  // roots all have the same side to move. `progress` is told the share of
  // the whole count done here and the paths counted here so far.
  virtual void CountUnits(const std::vector<Position>& roots, int depth, std::uint32_t units,
                          WorkUnitSource& source, const CountProgress& progress = {}) = 0;

  // Bytes of device memory held for the count.
  virtual std::uint64_t BufferBytes() const = 0;
};

// Throws the user-facing std::runtime_error when `budget_bytes` is below
// `minimum_bytes`, the least that holds one position's children on each of
// `levels` levels.
void RequireBudget(std::uint64_t budget_bytes, std::uint64_t minimum_bytes, std::uint64_t levels);

// Every child of `position` in the generator's order, expanded on the device.
std::vector<Position> ConveyorChildren(const Position& position);
