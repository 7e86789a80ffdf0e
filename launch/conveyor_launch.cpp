/*
 * Turns each described wave step into one kernel launch. FrontierInput sizes the grid once through
 * LaunchGrid; the launches take it from WaveInput, choose the Lo or Hi kernel where the work is
 * split by side, and unpack the structs into plain kernel arguments. Nothing here waits for a
 * result, so rows, outputs and counters must stay allocated until the kernels finish.
 */
#include "launch/conveyor_launch.h"

#include <algorithm>

#include "device/runtime.h"
#include "kernels/conveyor_kernels.h"

namespace {

constexpr unsigned kMaxWaveBlocks = 4096;

}  // namespace

unsigned LaunchGrid(std::uint64_t n) {
  // Keeps the grid dimension non-zero for an empty input.
  if (n == 0) return 1;
  // The cap is applied in 64 bits, before the narrowing cast: 257 items give 512 / 256 = 2 blocks,
  // while 2,000,000 give 7813, cut to 4096.
  return static_cast<unsigned>(std::min<std::uint64_t>(
      (n + kConveyorBlockThreads - 1) / kConveyorBlockThreads, kMaxWaveBlocks));
}

void LaunchFusedRoot(const Position& root, RampBits* out, std::uint32_t capacity,
                     unsigned long long* counter_block) {
  gpu::Launch(ConveyorFusedRootKernel, ConveyorGrid(1), kConveyorBlock, root.board, root.ep_mask,
              root.status, out, capacity, counter_block);
}

void LaunchExpandSide(const WaveInput& input, RampBits* out, std::uint32_t capacity,
                      unsigned long long* count) {
  gpu::Launch(BySide(input.white, ConveyorExpandSideLoKernel, ConveyorExpandSideHiKernel),
              ConveyorGrid(input.grid), kConveyorBlock, input.rows, input.count, out, capacity,
              count);
}

void LaunchCountMoves(const WaveInput& input, const WaveCounters& counters) {
  // One kernel serves both sides, so input.white is not read.
  gpu::Launch(ConveyorCountMovesKernel, ConveyorGrid(input.grid), kConveyorBlock, input.rows,
              input.count, counters.total, counters.terminal);
}

void LaunchEmitDescriptors(const WaveInput& input, TemplatedMoveDesc* out, std::uint32_t capacity,
                           unsigned long long* count) {
  gpu::Launch(BySide(input.white, ConveyorEmitDescLoKernel, ConveyorEmitDescHiKernel),
              ConveyorGrid(input.grid), kConveyorBlock, input.rows, input.count, out, capacity,
              count);
}

void LaunchCountDescReplies(const WaveInput& input, const TemplatedMoveDesc* descriptors,
                            const WaveCounters& counters) {
  gpu::Launch(ConveyorCountDescRepliesKernel, ConveyorGrid(input.grid), kConveyorBlock, input.rows,
              descriptors, input.count, counters.total, counters.terminal);
}

// The descriptors' positions are one ply below the rows: the other side moves.
void LaunchAdvanceDescriptors(const WaveInput& input, const TemplatedMoveDesc* descriptors,
                              RampBits* out, std::uint32_t capacity, unsigned long long* count) {
  gpu::Launch(BySide(!input.white, ConveyorAdvanceDescLoKernel, ConveyorAdvanceDescHiKernel),
              ConveyorGrid(input.grid), kConveyorBlock, input.rows, descriptors, input.count, out,
              capacity, count);
}

void LaunchCountTwoPly(const WaveInput& input, const WaveCounters& counters) {
  // The side is that of the rows, not of the replies. All four counters share one pointer type, so
  // a swapped argument would still compile.
  gpu::Launch(BySide(input.white, ConveyorCountTwoPlyLoKernel, ConveyorCountTwoPlyHiKernel),
              ConveyorGrid(input.grid), kConveyorBlock, input.rows, input.count,
              counters.intermediate, counters.total, counters.parent_terminal, counters.terminal);
}
