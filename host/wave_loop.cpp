// The waves of a scenario: each advances the odd frontier two plies, through
// move descriptors for the even ply, or counts the last two plies directly.
#include <algorithm>
#include <optional>
#include <utility>

#include "host/scenario_runner.h"
#include "host/timed_launch.h"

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
  return options.target_count == "direct" || (options.target_count == "auto" && wave.from >= 5);
}

ResultRow WaveRow(const ScenarioContext& scenario, const Wave& wave) {
  ResultRow row = scenario.Row();
  row.wave = wave.number;
  row.from_depth = wave.from;
  row.to_depth = wave.to;
  row.input_rows = wave.rows;
  return row;
}

WaveLaunch Launch(const ScenarioContext& scenario, const Wave& wave, std::uint64_t count) {
  return {wave.input, wave.next, static_cast<std::uint32_t>(count), LaunchGrid(count),
          scenario.odd_white};
}

// Counts the two plies below the frontier without storing either.
void DirectWave(const ScenarioContext& scenario, const Wave& wave) {
  const ConveyorPool& pool = scenario.pool;
  ResultRow row = WaveRow(scenario, wave);
  ClearConveyorCounters(pool);
  row.desc_count_us = TimeCountTwoPly(scenario.options.reps, pool, scenario.options,
                                      Launch(scenario, wave, wave.rows));
  row.next_even_rows = ReadCounter(pool.intermediate);
  row.next_odd_rows = ReadCounter(pool.total);
  row.terminal_even = ReadCounter(pool.parent_terminal);
  row.terminal_odd = ReadCounter(pool.terminal);
  row.stop_reason = MatchesCorpus(scenario.entry, wave.from, row.next_odd_rows)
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
  const WaveLaunch frontier = Launch(scenario, wave, wave.rows);

  ClearConveyorCounters(pool);
  const double moves_us = TimeCountMoves(1, pool, options, frontier);
  const std::uint64_t moves = ReadCounter(pool.total);
  row.terminal_even = ReadCounter(pool.terminal);
  if (moves > options.desc_cap) {
    row.next_even_rows = moves;
    row.desc_emit_us = moves_us;  // nothing emitted: the column carries the move count's time
    row.stop_reason = "descriptor_capacity_gate";
    WriteResultRow(scenario.output, row);
    return std::nullopt;
  }

  row.desc_emit_us = TimeEmitDescriptors(options.reps, pool, options, frontier);
  const std::uint64_t emitted = ReadCounter(pool.total);
  row.next_even_rows = emitted;
  row.desc_bytes = 8 * emitted;
  const WaveLaunch descriptors =
      Launch(scenario, wave, std::min<std::uint64_t>(options.desc_cap, emitted));

  ClearConveyorCounters(pool);
  row.desc_count_us = TimeCountDescReplies(options.reps, pool, options, descriptors);
  const std::uint64_t replies = ReadCounter(pool.total);
  row.next_odd_rows = replies;
  row.terminal_odd = ReadCounter(pool.terminal);

  if (wave.to == options.target_depth) {
    row.stop_reason = MatchesCorpus(scenario.entry, wave.from, replies)
                          ? "target_depth_reached_count_only"
                          : "target_depth_count_mismatch";
    WriteResultRow(scenario.output, row);
    return std::nullopt;
  }
  if (replies > options.frontier_cap) {
    row.stop_reason = "frontier_capacity_gate";
    WriteResultRow(scenario.output, row);
    return std::nullopt;
  }

  row.advance_us = TimeAdvanceDescriptors(options.reps, pool, options, descriptors);
  const bool complete = ReadCounter(pool.total) == replies;
  row.materialized = true;
  row.stop_reason = complete ? "materialized_continue" : "materialized_mismatch";
  WriteResultRow(scenario.output, row);
  if (!complete) return std::nullopt;
  return replies;
}

}  // namespace

void RunWaves(const ScenarioContext& scenario, std::uint64_t rows) {
  Wave wave{0, 3, 5, scenario.pool.odd_a, scenario.pool.odd_b, rows};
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
