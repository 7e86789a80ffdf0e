// The corpus as host perft sees it, shared by the fast and the slow perft
// tests, which split the ply-7 counts between them by size.
#pragma once

#include <cstdint>
#include <ostream>

#include "benchmark/corpus.h"
#include "benchmark/scenario_runner.h"
#include "movegen/host_generator.h"

// Test listings show a corpus row by its id.
inline void PrintTo(const CorpusEntry& entry, std::ostream* out) { *out << entry.id; }

namespace corpus_perft {

// Ply-7 counts above this take minutes on one core: the slow test has them.
constexpr std::uint64_t kLightDepthSeven = 200'000'000;

}  // namespace corpus_perft
