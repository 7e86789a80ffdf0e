// Every launch of a wave kernel: the grid and block it runs on, and the one
// choice between the Lo and Hi kernel of a split pair by the side to move
// of the positions it enumerates (merge_launch.h does the same for the
// merging kernels). Launches are asynchronous; failures surface at the next
// checked call.
#pragma once

#include <cstdint>

#include "chess/position.h"
#include "device/runtime.h"
#include "kernels/layout/desc_layout.h"
#include "kernels/layout/ramp_bits.h"

inline constexpr unsigned kConveyorBlockThreads = 256;
inline constexpr gpu::Dim3 kConveyorBlock{kConveyorBlockThreads, 1, 1};

inline gpu::Dim3 ConveyorGrid(unsigned blocks) { return {blocks, 1, 1}; }

// The kernel of a Lo/Hi pair for positions with `white` to move.
template <class Kernel>
Kernel BySide(bool white, Kernel lo, Kernel hi) {
  return white ? hi : lo;
}

// Blocks for n items: 1 for n = 0, else ceil(n / 256) capped at 4096; the
// wave kernels cover their whole index range whatever the grid.
unsigned LaunchGrid(std::uint64_t n);

// The device counters the counting kernels add to.
struct WaveCounters {
  unsigned long long* total;
  unsigned long long* terminal;
  unsigned long long* intermediate;
  unsigned long long* parent_terminal;
};

// A kernel's input: `count` rows (or descriptors whose parents are `rows`)
// on `grid` blocks.
struct WaveInput {
  const RampBits* rows = nullptr;
  std::uint32_t count = 0;
  unsigned grid = 1;
  bool white = false;  // the rows have white to move
};

// The rows of a frontier whose rows all have the same side to move.
inline WaveInput FrontierInput(const RampBits* rows, std::uint32_t count, bool white) {
  return {rows, count, LaunchGrid(count), white};
}

// The root kernel (one block): every position two plies below `root` into
// `out`, their number into word 1 of the managed counter block.
void LaunchFusedRoot(const Position& root, RampBits* out, std::uint32_t capacity,
                     unsigned long long* counter_block);

// One row per legal move of the input rows into `out`, claimed with `count`.
void LaunchExpandSide(const WaveInput& input, RampBits* out, std::uint32_t capacity,
                      unsigned long long* count);

// total += legal moves, terminal += rows without one.
void LaunchCountMoves(const WaveInput& input, const WaveCounters& counters);

// One descriptor per legal move of the input rows into `out`.
void LaunchEmitDescriptors(const WaveInput& input, TemplatedMoveDesc* out, std::uint32_t capacity,
                           unsigned long long* count);

// The replies of the positions `input.count` descriptors stand for.
void LaunchCountDescReplies(const WaveInput& input, const TemplatedMoveDesc* descriptors,
                            const WaveCounters& counters);

// The replies of those positions as rows into `out`.
void LaunchAdvanceDescriptors(const WaveInput& input, const TemplatedMoveDesc* descriptors,
                              RampBits* out, std::uint32_t capacity, unsigned long long* count);

// intermediate += children, total += their replies, parent_terminal += rows
// without a child, terminal += children without a reply.
void LaunchCountTwoPly(const WaveInput& input, const WaveCounters& counters);
