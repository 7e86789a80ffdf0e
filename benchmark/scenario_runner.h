// The scenario runner: one corpus row through the conveyor, from the root
// position to the wave that reaches the target depth.
#pragma once

#include <ostream>

#include "benchmark/conveyor_pool.h"
#include "benchmark/corpus.h"
#include "benchmark/options.h"
#include "chess/position.h"

// The root the kernels receive for a corpus row: the FEN's board, its
// ep_mask by RootEnPassantMask and the stored status byte.
Position ScenarioRoot(const CorpusEntry& entry);

// Builds the rows two plies below the root, expands them into the ply-3
// frontier, checks it against the entry's depth-3 count and runs the waves,
// writing one result row per wave and stop. Capacity gates and count
// mismatches end the scenario with a row; everything else throws.
void RunScenario(const ConveyorOptions& options, const CorpusEntry& entry, const ConveyorPool& pool,
                 std::ostream& output);
