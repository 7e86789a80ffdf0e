// Entry points of the merging kernels, as the host launches them: the
// counting engine of varnock-perft runs them on levels of distinct
// positions. Thin wrappers over their bodies, as in conveyor_kernels.h.
#pragma once

#include "device/qualifiers.h"
#include "kernels/layout/count_cache_layout.h"
#include "kernels/layout/merge_layout.h"

// conveyor_merge: the children of rows [first, first + n) of a level of
// distinct positions merged into `out` where their hash is in `range`.
// conveyor_credit: the paths of the last one, two or three plies below such
// rows, credited to the roots of their path entries (totals: two words per
// root, low first); the three-ply count takes its children's two-ply counts
// from `cache` where it can.
__global__ void ConveyorExpandMergeLoKernel(MergeLevel parents, unsigned int first, unsigned int n,
                                            MergeLevel out, HashRange range);
__global__ void ConveyorExpandMergeHiKernel(MergeLevel parents, unsigned int first, unsigned int n,
                                            MergeLevel out, HashRange range);
// A level's order (MergeLevel::order) from the rows among its first n indices, `buckets`
// zeroed words for order.buckets buckets: the count kernel, then one block
// of kOrderStartsThreads threads of the starts kernel, then the place kernel.
inline constexpr unsigned kOrderStartsThreads = 256;
__global__ void ConveyorOrderCountKernel(MergeLevel level, unsigned int n, RowOrder order,
                                         unsigned long long* buckets);
__global__ void ConveyorOrderStartsKernel(unsigned long long* buckets, unsigned int count);
__global__ void ConveyorOrderPlaceKernel(MergeLevel level, unsigned int n, RowOrder order,
                                         unsigned long long* buckets);
__global__ void ConveyorCreditMovesKernel(MergeLevel level, unsigned int first, unsigned int n,
                                          unsigned int roots, unsigned long long* totals);
__global__ void ConveyorCreditTwoPlyLoKernel(MergeLevel level, unsigned int first, unsigned int n,
                                             unsigned int roots, unsigned long long* totals);
__global__ void ConveyorCreditTwoPlyHiKernel(MergeLevel level, unsigned int first, unsigned int n,
                                             unsigned int roots, unsigned long long* totals);
__global__ void ConveyorCreditThreePlyLoKernel(MergeLevel level, unsigned int first, unsigned int n,
                                               unsigned int roots, unsigned long long* totals,
                                               TwoPlyCountCache cache);
__global__ void ConveyorCreditThreePlyHiKernel(MergeLevel level, unsigned int first, unsigned int n,
                                               unsigned int roots, unsigned long long* totals,
                                               TwoPlyCountCache cache);
