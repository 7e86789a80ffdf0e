#include "benchmark/wave_loop.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "benchmark/timed_launch.h"
#include "launch/conveyor_launch.h"

namespace {

// One wave from the odd frontier at ply `from` in `input` (`rows` rows).
struct Wave {
  std::uint32_t number, from, to;
  RampBits* input;
  RampBits* next;
  std::uint64_t rows;
};

// Compares a count at ply from + 2 with the corpus when it has a number for
// that ply: depth 5 from ply 3, depth 7 from ply 5.
bool MatchesCorpus(const CorpusEntry& entry, std::uint32_t from, std::uint64_t count) {
  const std::uint64_t expected = from == 3 ? entry.expected_d5 : from == 5 ? entry.expected_d7 : 0;
  return expected == 0 || count == expected;
}

bool CountsDirectly(const ConveyorOptions& options, const Wave& wave) {
  if (wave.to != options.target_depth) return false;
  return options.target_count == TargetCount::Direct ||
         (options.target_count == TargetCount::Auto && wave.from >= 5);
}

ResultRow WaveRow(const ScenarioContext& scenario, const Wave& wave) {
  ResultRow row = scenario.Row();
  row.wave = wave.number;
  row.from_depth = wave.from;
  row.to_depth = wave.to;
  row.input_rows = wave.rows;
  return row;
}

// The wave's frontier, or `count` of its descriptors, as a kernel input.
WaveInput Input(const ScenarioContext& scenario, const Wave& wave, std::uint64_t count) {
  return FrontierInput(wave.input, static_cast<std::uint32_t>(count), scenario.odd_white);
}

// Counts the two plies below the frontier without storing either.
void DirectWave(const ScenarioContext& scenario, const Wave& wave) {
  ResultRow row = WaveRow(scenario, wave);
  ClearConveyorCounters(scenario.pool);
  const TwoPlyCountResult count =
      TimeCountTwoPly(scenario.options.reps, scenario.pool, Input(scenario, wave, wave.rows));
  row.desc_count_us = count.us;
  row.next_even_rows = count.children;
  row.next_odd_rows = count.leaves;
  row.terminal_even = count.rows_without_children;
  row.terminal_odd = count.children_without_replies;
  row.stop_reason = MatchesCorpus(scenario.entry, wave.from, count.leaves)
                        ? "target_depth_direct_count"
                        : "target_depth_direct_mismatch";
  WriteResultRow(scenario.output, row);
}

// Describes every move of the frontier, counts the replies and, below the
// target depth, materialises the next odd frontier into `wave.next`.
// Returns the rows of that frontier when the waves go on from it.
std::optional<std::uint64_t> DescriptorWave(const ScenarioContext& scenario, const Wave& wave) {
  const ConveyorOptions& options = scenario.options;
  const ConveyorPool& pool = scenario.pool;
  ResultRow row = WaveRow(scenario, wave);
  const WaveInput frontier = Input(scenario, wave, wave.rows);

  ClearConveyorCounters(pool);
  const MoveCountResult moves = TimeCountMoves(1, pool, frontier);
  row.terminal_even = moves.positions_without_moves;
  if (moves.moves > options.desc_cap) {
    row.next_even_rows = moves.moves;
    row.desc_emit_us = moves.us;  // nothing emitted: the column carries the move count's time
    row.stop_reason = "descriptor_capacity_gate";
    WriteResultRow(scenario.output, row);
    return std::nullopt;
  }

  const EmitResult emitted = TimeEmitDescriptors(options.reps, pool, options, frontier);
  row.desc_emit_us = emitted.us;
  row.next_even_rows = emitted.descriptors;
  row.desc_bytes = 8 * emitted.descriptors;
  const WaveInput descriptors =
      Input(scenario, wave, std::min<std::uint64_t>(options.desc_cap, emitted.descriptors));

  ClearConveyorCounters(pool);
  const ReplyCountResult replies = TimeCountDescReplies(options.reps, pool, descriptors);
  row.desc_count_us = replies.us;
  row.next_odd_rows = replies.replies;
  row.terminal_odd = replies.positions_without_replies;

  if (wave.to == options.target_depth) {
    row.stop_reason = MatchesCorpus(scenario.entry, wave.from, replies.replies)
                          ? "target_depth_reached_count_only"
                          : "target_depth_count_mismatch";
    WriteResultRow(scenario.output, row);
    return std::nullopt;
  }
  if (replies.replies > options.frontier_cap) {
    row.stop_reason = "frontier_capacity_gate";
    WriteResultRow(scenario.output, row);
    return std::nullopt;
  }

  const AdvanceResult advanced =
      TimeAdvanceDescriptors(options.reps, pool, options, descriptors, wave.next,
                             replies.replies);
  row.advance_us = advanced.us;
  const bool complete = advanced.rows == replies.replies;
  row.materialized = true;
  row.stop_reason = complete ? "materialized_continue" : "materialized_mismatch";
  WriteResultRow(scenario.output, row);
  if (!complete) return std::nullopt;
  return replies.replies;
}

}  // namespace

ResultRow ScenarioContext::Row() const {
  ResultRow row;
  row.scenario = entry.id;
  row.pool_bytes = pool_bytes;
  row.target_depth = options.target_depth;
  row.move_ms = options.move_ms;
  return row;
}

void RunWaves(const ScenarioContext& scenario, std::uint64_t rows) {
  Wave wave{0, 3, 5, scenario.pool.odd_a.data(), scenario.pool.odd_b.data(), rows};
  for (; wave.from + 2 <= scenario.options.target_depth; wave.from = wave.to) {
    ++wave.number;
    wave.to = wave.from + 2;
    if (CountsDirectly(scenario.options, wave)) {
      DirectWave(scenario, wave);
      return;
    }
    const std::optional<std::uint64_t> next_rows = DescriptorWave(scenario, wave);
    if (!next_rows) return;
    wave.rows = *next_rows;
    std::swap(wave.input, wave.next);
  }
}
