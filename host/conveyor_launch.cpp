/*
 * Turns each step of a count into one gpu::Launch on a one-dimensional grid of
 * kConveyorBlockThreads-wide blocks. Wave launches run on the grid their caller put in WaveInput,
 * while merge and credit launches derive theirs from the row count through LaunchGrid. Where a
 * kernel comes as a Lo/Hi pair, BySide picks one by the side to move. No launch returns a status:
 * a refused one shows only in gpu::GetLastError().
 */
#include "host/conveyor_launch.h"

#include <algorithm>

#include "device/runtime.h"
#include "kernels/conveyor_kernels.h"

namespace {

// With 256 threads a block, at most 1,048,576 threads per launch.
constexpr unsigned kMaxWaveBlocks = 4096;
constexpr gpu::Dim3 kBlock{kConveyorBlockThreads, 1, 1};

gpu::Dim3 Grid(unsigned blocks) { return {blocks, 1, 1}; }

// The kernel of a Lo/Hi pair for positions with `white` to move.
template <class Kernel>
Kernel BySide(bool white, Kernel lo, Kernel hi) {
  // Hi is for white to move, Lo for black; swapped arguments would still compile, since both
  // kernels have the same type.
  return white ? hi : lo;
}

}  // namespace

unsigned LaunchGrid(std::uint64_t n) {
  // An empty input still gets one block, as CUDA refuses a grid with a zero dimension.
  if (n == 0) return 1;
  // 257 items give (257 + 255) / 256 = 2 blocks. The cap applies in 64 bits, before the narrowing,
  // so a large n cannot wrap to a small grid.
  return static_cast<unsigned>(std::min<std::uint64_t>(
      (n + kConveyorBlockThreads - 1) / kConveyorBlockThreads, kMaxWaveBlocks));
}

void LaunchFusedRoot(const Position& root, RampBits* out, std::uint32_t capacity,
                     unsigned long long* counter_block) {
  // The root's fields travel as kernel arguments, so the position needs no upload.
  gpu::Launch(ConveyorFusedRootKernel, Grid(1), kBlock, root.board, root.ep_mask, root.status, out,
              capacity, counter_block);
}

void LaunchExpandSide(const WaveInput& input, RampBits* out, std::uint32_t capacity,
                      unsigned long long* count) {
  gpu::Launch(BySide(input.white, ConveyorExpandSideLoKernel, ConveyorExpandSideHiKernel),
              Grid(input.grid), kBlock, input.rows, input.count, out, capacity, count);
}

void LaunchCountMoves(const WaveInput& input, const WaveCounters& counters) {
  // One kernel serves both sides, so `input.white` is not read.
  gpu::Launch(ConveyorCountMovesKernel, Grid(input.grid), kBlock, input.rows, input.count,
              counters.total, counters.terminal);
}

void LaunchEmitDescriptors(const WaveInput& input, TemplatedMoveDesc* out, std::uint32_t capacity,
                           unsigned long long* count) {
  gpu::Launch(BySide(input.white, ConveyorEmitDescLoKernel, ConveyorEmitDescHiKernel),
              Grid(input.grid), kBlock, input.rows, input.count, out, capacity, count);
}

void LaunchCountDescReplies(const WaveInput& input, const TemplatedMoveDesc* descriptors,
                            const WaveCounters& counters) {
  // Here `input.count` is the number of descriptors, and `input.rows` holds their parents.
  gpu::Launch(ConveyorCountDescRepliesKernel, Grid(input.grid), kBlock, input.rows, descriptors,
              input.count, counters.total, counters.terminal);
}

// The descriptors' positions are one ply below the rows: the other side moves.
void LaunchAdvanceDescriptors(const WaveInput& input, const TemplatedMoveDesc* descriptors,
                              RampBits* out, std::uint32_t capacity, unsigned long long* count) {
  // For rows with white to move, `!input.white` is false and the Lo kernel runs.
  gpu::Launch(BySide(!input.white, ConveyorAdvanceDescLoKernel, ConveyorAdvanceDescHiKernel),
              Grid(input.grid), kBlock, input.rows, descriptors, input.count, out, capacity, count);
}

void LaunchCountTwoPly(const WaveInput& input, const WaveCounters& counters) {
  gpu::Launch(BySide(input.white, ConveyorCountTwoPlyLoKernel, ConveyorCountTwoPlyHiKernel),
              Grid(input.grid), kBlock, input.rows, input.count, counters.intermediate,
              counters.total, counters.parent_terminal, counters.terminal);
}

void LaunchExpandMerge(const MergedRows& input, const MergeLevel& out, const HashRange& range) {
  // The caller clears the hash slots and counters of `out` first, as MergedCounter::Merge does
  // before each pass.
  gpu::Launch(BySide(input.white, ConveyorExpandMergeLoKernel, ConveyorExpandMergeHiKernel),
              Grid(LaunchGrid(input.count)), kBlock, *input.level, input.first, input.count, out,
              range);
}

// Four rows per thread: the rows' counts dwarf the block's final adds.
void LaunchCreditRoots(const MergedRows& input, int plies, std::uint32_t roots,
                       unsigned long long* totals) {
  // 1000 rows give 250 items and so one block; the cap is reached at 4,194,304 rows.
  const gpu::Dim3 grid = Grid(LaunchGrid((std::uint64_t{input.count} + 3) / 4));
  if (plies == 1) {
    gpu::Launch(ConveyorCreditMovesKernel, grid, kBlock, *input.level, input.first, input.count,
                roots, totals);
    return;
  }
  if (plies == 2) {
    gpu::Launch(BySide(input.white, ConveyorCreditTwoPlyLoKernel, ConveyorCreditTwoPlyHiKernel),
                grid, kBlock, *input.level, input.first, input.count, roots, totals);
    return;
  }
  // Whatever is not 1 or 2 lands here, so `plies` must be 1 to 3. CountBelow sends at most
  // kCountedPlies, and CountUnitsBelow answers a depth of 0 without a launch.
  gpu::Launch(BySide(input.white, ConveyorCreditThreePlyLoKernel, ConveyorCreditThreePlyHiKernel),
              grid, kBlock, *input.level, input.first, input.count, roots, totals);
}
