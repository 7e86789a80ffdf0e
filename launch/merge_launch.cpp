#include "launch/merge_launch.h"

#include "kernels/merge_kernels.h"
#include "launch/conveyor_launch.h"

void LaunchExpandMerge(const MergedRows& input, const MergeLevel& out, const HashRange& range) {
  gpu::Launch(BySide(input.white, ConveyorExpandMergeLoKernel, ConveyorExpandMergeHiKernel),
              ConveyorGrid(LaunchGrid(input.count)), kConveyorBlock, *input.level, input.first,
              input.count, out, range);
}

// Four rows per thread: the rows' counts dwarf the block's final adds.
void LaunchCreditRoots(const MergedRows& input, int plies, std::uint32_t roots,
                       unsigned long long* totals, const TwoPlyCountCache& cache) {
  const gpu::Dim3 grid = ConveyorGrid(LaunchGrid((std::uint64_t{input.count} + 3) / 4));
  if (plies == 1) {
    gpu::Launch(ConveyorCreditMovesKernel, grid, kConveyorBlock, *input.level, input.first,
                input.count, roots, totals);
    return;
  }
  if (plies == 2) {
    gpu::Launch(BySide(input.white, ConveyorCreditTwoPlyLoKernel, ConveyorCreditTwoPlyHiKernel),
                grid, kConveyorBlock, *input.level, input.first, input.count, roots, totals);
    return;
  }
  gpu::Launch(BySide(input.white, ConveyorCreditThreePlyLoKernel, ConveyorCreditThreePlyHiKernel),
              grid, kConveyorBlock, *input.level, input.first, input.count, roots, totals, cache);
}
