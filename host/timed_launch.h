// Timed launches of the wave kernels: a loop of repetitions bracketed by two
// events on the default stream, with the kernel's counters cleared before
// every repetition. Each operation returns the mean microseconds of one
// repetition; the kernel's results stay in the pool's counters and buffers.
#pragma once

#include <cstdint>

#include "host/conveyor_pool.h"
#include "host/options.h"

inline constexpr unsigned kConveyorBlockThreads = 256;

// Blocks for n items: 1 for n = 0, else ceil(n / 256) capped at 4096; the
// wave kernels cover their whole index range whatever the grid.
unsigned LaunchGrid(std::uint64_t n);

// What a wave hands to a timed launch. `count` is the rows (N) of `input`
// or the descriptors (D) in the pool, `grid` its LaunchGrid. `odd_white`:
// the rows of the odd frontier have white to move.
struct WaveLaunch {
  const RampBits* input = nullptr;
  RampBits* next = nullptr;  // advance only
  std::uint32_t count = 0;
  unsigned grid = 1;
  bool odd_white = false;
};

double TimeCountMoves(std::uint32_t reps, const ConveyorPool& pool,
                      const ConveyorOptions& options, const WaveLaunch& launch);
double TimeEmitDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                           const ConveyorOptions& options, const WaveLaunch& launch);
double TimeCountDescReplies(std::uint32_t reps, const ConveyorPool& pool,
                            const ConveyorOptions& options, const WaveLaunch& launch);
double TimeAdvanceDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                              const ConveyorOptions& options, const WaveLaunch& launch);
double TimeCountTwoPly(std::uint32_t reps, const ConveyorPool& pool,
                       const ConveyorOptions& options, const WaveLaunch& launch);

// Mean microseconds of one repetition from the milliseconds of all of them.
double MicrosecondsPerRepetition(float elapsed_ms, std::uint32_t reps);
