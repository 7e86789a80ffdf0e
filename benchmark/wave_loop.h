// The waves of a scenario: each advances the odd frontier two plies, through
// move descriptors for the even ply, or counts the last two plies directly.
#pragma once

#include <cstdint>
#include <ostream>

#include "benchmark/conveyor_pool.h"
#include "benchmark/corpus.h"
#include "benchmark/options.h"
#include "benchmark/result_table.h"

// What the opening stage of a scenario hands on to its waves.
struct ScenarioContext {
  const ConveyorOptions& options;
  const CorpusEntry& entry;
  const ConveyorPool& pool;
  std::ostream& output;
  bool odd_white;  // rows at odd plies have white to move
  std::uint64_t pool_bytes;

  // A row of this scenario with the columns every row shares filled in.
  ResultRow Row() const;
};

// Advances the ply-3 frontier of `rows` rows in odd_a two plies per wave
// until the wave that reaches the target depth, or a gate or mismatch.
void RunWaves(const ScenarioContext& scenario, std::uint64_t rows);
