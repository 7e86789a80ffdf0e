// What varnock-perft asks of a counter: the paths below each of a list of
// roots, in bounded device memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chess/position.h"

// Path counts pass 2^64 near depth 14 of the start position.
__extension__ typedef unsigned __int128 PathCount;

// Told, as a count goes on, the share of it done and the paths counted so
// far (for the roots as a whole).
using CountProgress = std::function<void(double share, PathCount paths_so_far)>;

class PathCounter {
 public:
  virtual ~PathCounter() = default;

  // Paths of `depth` plies below each root (1 for depth 0), in the roots'
  // order; depth at most the counter's maximum.
  virtual std::vector<PathCount> CountEach(const std::vector<Position>& roots, int depth,
                                           const CountProgress& progress = {}) = 0;

  // Bytes of device memory held for the count.
  virtual std::uint64_t BufferBytes() const = 0;
};

// Throws the user-facing std::runtime_error when `budget_bytes` is below
// `minimum_bytes`, the least that holds one position's children on each of
// `levels` levels.
void RequireBudget(std::uint64_t budget_bytes, std::uint64_t minimum_bytes, std::uint64_t levels);

// Decimal text of a path count.
std::string PathCountText(PathCount count);

// Every child of `position` in the generator's order, expanded on the device.
std::vector<Position> ConveyorChildren(const Position& position);
