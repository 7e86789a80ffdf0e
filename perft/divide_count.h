// A root's divide, counted on the conveyor: what a single varnock-perft run
// prints, and what the UCI session, the EPD suite and the divide diff count
// one root after another in one process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chess/position.h"
#include "counting/path_counter.h"

// Each legal move's UCI text and the paths below it, sorted by move text,
// and their total (1 at depth 0, which has no moves).
struct Divide {
  std::vector<std::pair<std::string, PathCount>> moves;
  PathCount total = 0;
};

// The divide of `root`'s `children` from their counts, `depth` plies deep.
Divide MakeDivide(const Position& root, const std::vector<Position>& children,
                  const std::vector<PathCount>& counts, int depth);

// perftree's format: "<move> <count>" lines, an empty line, the total.
std::string PerftreeText(const Divide& divide);

// The position after `moves` (UCI, blank-separated), each checked against
// the legal moves; throws std::runtime_error naming a bad one.
Position PlayMoves(Position position, std::string_view moves);

// Makes `device` the current device, sets the stand-in's worker threads when
// given and builds the lookup tables: once per process, before any count.
void ReadyDevice(unsigned device, std::optional<unsigned> threads);

// Half of what the device reports free: room for the rest of the system.
std::uint64_t DefaultBudget();

// The counter for counts up to `max_depth` plies below the root moves within
// `budget` bytes: merging identical positions when asked and the budget
// holds merged levels; otherwise without, which is said on `log` when merging
// was asked for.
std::unique_ptr<PathCounter> MakeCounter(std::uint64_t budget, int max_depth, bool merge,
                                         std::ostream& log);

// Counts divides one root after another within one budget, keeping its
// counter (and the memory it holds) while the depths asked allow.
class DivideCounter {
 public:
  DivideCounter(std::uint64_t budget, bool merge, std::ostream& log)
      : budget_(budget), merge_(merge), log_(log) {}

  Divide Count(const Position& root, int depth);

 private:
  std::uint64_t budget_;
  bool merge_;
  std::ostream& log_;
  std::unique_ptr<PathCounter> counter_;
  int max_depth_ = 0;
};
