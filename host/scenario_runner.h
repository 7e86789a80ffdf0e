// The scenario runner: one corpus row through the conveyor, from the root
// position to the wave that reaches the target depth.
#pragma once

#include <cstdint>
#include <ostream>

#include "host/conveyor_pool.h"
#include "host/corpus.h"
#include "host/options.h"
#include "host/result_table.h"
#include "kernels/ramp_bits.h"

// The root the kernels receive for a corpus row: the FEN's board, its
// ep_mask by RootEnPassantMask and the stored status byte.
Position ScenarioRoot(const CorpusEntry& entry);

// Builds the rows two plies below the root, expands them into the ply-3
// frontier, checks it against the entry's depth-3 count and runs the waves,
// writing one result row per wave and stop. Capacity gates and count
// mismatches end the scenario with a row; everything else throws.
void RunScenario(const ConveyorOptions& options, const CorpusEntry& entry,
                 const ConveyorPool& pool, std::ostream& output);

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
