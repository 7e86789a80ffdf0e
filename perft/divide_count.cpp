/*
 * Prepares the device, plays moves, chooses a counter and turns path counts into a sorted divide.
 * DivideCounter::Count lists the root's children, has the counter count below each, and hands both
 * lists to MakeDivide, which pairs them by index. ReadyDevice has to run first, because listing
 * children needs the lookup tables.
 */
#include "perft/divide_count.h"

#include <algorithm>
#include <stdexcept>

#include "chess/lookup_tables.h"
#include "chess/uci_move.h"
#include "counting/merged_count.h"
#include "counting/subtree_count.h"
#include "device/runtime.h"
#include "launch/device_error.h"

Divide MakeDivide(const Position& root, const std::vector<Position>& children,
                  const std::vector<PathCount>& counts, int depth) {
  Divide divide;
  // At depth 0 the root itself is the one path; at greater depths a root without moves keeps a
  // total of 0.
  divide.total = depth == 0 ? 1 : 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    divide.moves.emplace_back(UciMoveText(root, children[i]), counts[i]);
    divide.total += counts[i];
  }
  // Pairs compare by move text first; RunDivideDiff relies on this order to line two divides up.
  std::sort(divide.moves.begin(), divide.moves.end());
  return divide;
}

std::string PerftreeText(const Divide& divide) {
  std::string text;
  for (const auto& [move, count] : divide.moves) text += move + " " + PathCountText(count) + "\n";
  return text + "\n" + PathCountText(divide.total) + "\n";
}

Position PlayMoves(Position position, std::string_view moves) {
  for (const std::string& move : SplitMoves(moves)) {
    if (!IsUciMoveText(move)) throw std::runtime_error("malformed move in MOVES: '" + move + "'");
    const std::vector<Position> children = ConveyorChildren(position);
    const auto played = std::find_if(children.begin(), children.end(), [&](const Position& c) {
      return UciMoveText(position, c) == move;
    });
    if (played == children.end()) throw std::runtime_error("illegal move in MOVES: '" + move + "'");
    position = *played;
  }
  return position;
}

void ReadyDevice(unsigned device, std::optional<unsigned> threads) {
  CheckDevice(gpu::SetDevice(device), "select device");
  if (threads) CheckDevice(gpu::SetWorkerThreads(*threads), "set worker threads");
  BuildLookupTables(UploadFailure::Throw);
}

std::uint64_t DefaultBudget() {
  std::size_t free_bytes = 0, total_bytes = 0;
  CheckDevice(gpu::MemGetInfo(&free_bytes, &total_bytes), "query device memory");
  return free_bytes / 2;
}

std::unique_ptr<PathCounter> MakeCounter(std::uint64_t budget, int max_depth, bool merge,
                                         std::ostream& log) {
  // Merged levels need more room than plain ones: a budget between the two
  // still counts, without merging, rather than fail.
  if (merge && budget >= MergedCounter::MinimumBudget(max_depth))
    return std::make_unique<MergedCounter>(budget, max_depth);
  // Reached when merging was not asked for or does not fit. The message is held back when plain
  // counting does not fit either, since it announces a count.
  if (merge && budget >= SubtreeCounter::MinimumBudget(max_depth))
    log << "varnock-perft: the budget is too small to merge identical positions; counting "
           "without merging"
        << std::endl;
  return std::make_unique<SubtreeCounter>(budget, max_depth);
}

Divide DivideCounter::Count(const Position& root, int depth) {
  if (depth == 0) return MakeDivide(root, {}, {}, 0);
  const std::vector<Position> children = ConveyorChildren(root);
  // A counter serves its own depth and shallower ones: a divide of depth 6 builds one for 5, depth
  // 4 then reuses it, and depth 8 needs 7 and rebuilds. If building throws, counter_ stays null
  // and the next call tries again.
  if (!counter_ || depth - 1 > max_depth_) {
    // The arena goes before the next is taken: both need not fit at once.
    counter_.reset();
    max_depth_ = std::max(1, depth - 1);
    counter_ = MakeCounter(budget_, max_depth_, merge_, log_);
  }
  const std::vector<PathCount> counts =
      children.empty() ? std::vector<PathCount>{} : counter_->CountEach(children, depth - 1);
  return MakeDivide(root, children, counts, depth);
}
