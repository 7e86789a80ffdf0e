// Timed launches of the wave kernels: a loop of repetitions bracketed by two
// events on the default stream, with the kernel's counters cleared before
// every repetition. Each operation returns the mean microseconds of one
// repetition and the counts the kernel produced, read from the pool's
// counters after the last repetition; the rows and descriptors it wrote stay
// in the pool.
#pragma once

#include <cstdint>

#include "benchmark/conveyor_pool.h"
#include "benchmark/options.h"
#include "launch/conveyor_launch.h"

struct MoveCountResult {
  double us;
  std::uint64_t moves;
  std::uint64_t positions_without_moves;
};

struct EmitResult {
  double us;
  std::uint64_t descriptors;  // every move, also those beyond desc_cap
};

struct ReplyCountResult {
  double us;
  std::uint64_t replies;
  std::uint64_t positions_without_replies;
};

struct AdvanceResult {
  double us;
  std::uint64_t rows;  // every reply, also those beyond frontier_cap
};

struct TwoPlyCountResult {
  double us;
  std::uint64_t children;  // positions one ply below the rows
  std::uint64_t leaves;    // positions two plies below
  std::uint64_t rows_without_children;
  std::uint64_t children_without_replies;
};

MoveCountResult TimeCountMoves(std::uint32_t reps, const ConveyorPool& pool,
                               const WaveInput& input);
EmitResult TimeEmitDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                               const ConveyorOptions& options, const WaveInput& input);
ReplyCountResult TimeCountDescReplies(std::uint32_t reps, const ConveyorPool& pool,
                                      const WaveInput& input);
// The next odd frontier into `next`, where the reply count expects `replies`
// rows.
AdvanceResult TimeAdvanceDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                                     const ConveyorOptions& options, const WaveInput& input,
                                     RampBits* next, std::uint64_t replies);
TwoPlyCountResult TimeCountTwoPly(std::uint32_t reps, const ConveyorPool& pool,
                                  const WaveInput& input);

// Mean microseconds of one repetition from the milliseconds of all of them.
double MicrosecondsPerRepetition(float elapsed_ms, std::uint32_t reps);
