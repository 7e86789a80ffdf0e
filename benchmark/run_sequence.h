// The run: lookup tables, output, pool, header, the selected scenarios of the
// corpus, then the pool's release.
#pragma once

#include <span>

#include "benchmark/corpus.h"
#include "benchmark/options.h"

// Runs every row of `corpus` that `options.scenario` selects, in order.
// Throws on any failure, including a scenario that selected no row.
void RunAll(const ConveyorOptions& options, std::span<const CorpusEntry> corpus = Corpus());
