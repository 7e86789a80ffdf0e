// Every launch of a conveyor kernel: the grid and block it runs on, its
// arguments from the pool, and the one choice between the Lo and Hi kernel
// of a split pair by the side to move of the positions it enumerates.
// Launches are asynchronous; failures surface at the next checked call.
#pragma once

#include <cstdint>

#include "chess/position.h"
#include "host/conveyor_pool.h"

inline constexpr unsigned kConveyorBlockThreads = 256;

// Blocks for n items: 1 for n = 0, else ceil(n / 256) capped at 4096; the
// wave kernels cover their whole index range whatever the grid.
unsigned LaunchGrid(std::uint64_t n);

// The root kernel (one block): every position two plies below `root` into
// d2, the count into counter word 1 of the managed block.
void LaunchFusedRoot(const ConveyorPool& pool, const Position& root, std::uint32_t d2_capacity);

// Side expansion of `rows` d2 rows into odd_a, counted in word 2; `white`:
// the d2 rows have white to move. One block per 256 rows, uncapped.
void LaunchExpandSide(const ConveyorPool& pool, bool white, std::uint32_t rows,
                      std::uint32_t frontier_cap);

// A wave kernel's input: `count` rows of `rows` (or descriptors of the pool
// whose parents are those rows) on `grid` blocks.
struct WaveInput {
  const RampBits* rows = nullptr;
  std::uint32_t count = 0;
  unsigned grid = 1;
  bool white = false;  // the rows have white to move
};

void LaunchCountMoves(const ConveyorPool& pool, const WaveInput& input);
void LaunchEmitDescriptors(const ConveyorPool& pool, const WaveInput& input,
                           std::uint32_t desc_cap);
void LaunchCountDescReplies(const ConveyorPool& pool, const WaveInput& input);
void LaunchAdvanceDescriptors(const ConveyorPool& pool, const WaveInput& input, RampBits* next,
                              std::uint32_t frontier_cap);
void LaunchCountTwoPly(const ConveyorPool& pool, const WaveInput& input);
