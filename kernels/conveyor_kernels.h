// Entry points of the conveyor kernels, as the host launches them.
//
// Each kernel is a thin wrapper over its device body (Conveyor...Impl) in its
// own module; the host sees only these declarations and launches them through
// gpu::Launch.
#pragma once

#include "chess/board.h"
#include "device/qualifiers.h"

#include "kernels/merge_layout.h"

struct RampBits;
struct TemplatedMoveDesc;

// conveyor_root
__global__ void ConveyorFusedRootKernel(Board root, unsigned long long ep_mask,
                                        unsigned char status, RampBits* out, unsigned int capacity,
                                        unsigned long long* counters);

// conveyor_expand
__global__ void ConveyorExpandSideLoKernel(const RampBits* in, unsigned int n, RampBits* out,
                                           unsigned int capacity, unsigned long long* counter);
__global__ void ConveyorExpandSideHiKernel(const RampBits* in, unsigned int n, RampBits* out,
                                           unsigned int capacity, unsigned long long* counter);

// conveyor_count
__global__ void ConveyorCountMovesKernel(const RampBits* rows, unsigned int n,
                                         unsigned long long* total, unsigned long long* terminal);
__global__ void ConveyorCountTwoPlyLoKernel(const RampBits* rows, unsigned int n,
                                            unsigned long long* intermediate,
                                            unsigned long long* total,
                                            unsigned long long* parent_terminal,
                                            unsigned long long* terminal);
__global__ void ConveyorCountTwoPlyHiKernel(const RampBits* rows, unsigned int n,
                                            unsigned long long* intermediate,
                                            unsigned long long* total,
                                            unsigned long long* parent_terminal,
                                            unsigned long long* terminal);
// paths: two words, the low 64 bits of a 128-bit sum first.
__global__ void ConveyorCountMovesWeightedKernel(const RampBits* rows,
                                                 const unsigned long long* weights,
                                                 unsigned int n, unsigned long long* paths);
__global__ void ConveyorCountTwoPlyWeightedLoKernel(const RampBits* rows,
                                                    const unsigned long long* weights,
                                                    unsigned int n, unsigned long long* paths);
__global__ void ConveyorCountTwoPlyWeightedHiKernel(const RampBits* rows,
                                                    const unsigned long long* weights,
                                                    unsigned int n, unsigned long long* paths);
__global__ void ConveyorCountDescRepliesKernel(const RampBits* parents,
                                               const TemplatedMoveDesc* descriptors, unsigned int n,
                                               unsigned long long* total,
                                               unsigned long long* terminal);

// conveyor_desc (Lo) and conveyor_emit_hi (Hi)
__global__ void ConveyorEmitDescLoKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count);
__global__ void ConveyorEmitDescHiKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count);

// conveyor_advance
__global__ void ConveyorAdvanceDescLoKernel(const RampBits* parents,
                                            const TemplatedMoveDesc* descriptors, unsigned int n,
                                            RampBits* out, unsigned int cap,
                                            unsigned long long* count);
__global__ void ConveyorAdvanceDescHiKernel(const RampBits* parents,
                                            const TemplatedMoveDesc* descriptors, unsigned int n,
                                            RampBits* out, unsigned int cap,
                                            unsigned long long* count);

// conveyor_merge: the children of rows [first, first + n) of a level of
// distinct positions merged into `out` where their hash is in `range`.
// conveyor_credit: the paths of the last one, two or three plies below such
// rows, credited to the roots of their path entries (totals: two words per
// root, low first).
__global__ void ConveyorExpandMergeLoKernel(MergeLevel parents, unsigned int first, unsigned int n,
                                            MergeLevel out, HashRange range);
__global__ void ConveyorExpandMergeHiKernel(MergeLevel parents, unsigned int first, unsigned int n,
                                            MergeLevel out, HashRange range);
__global__ void ConveyorCreditMovesKernel(MergeLevel level, unsigned int first, unsigned int n,
                                          unsigned int roots, unsigned long long* totals);
__global__ void ConveyorCreditTwoPlyLoKernel(MergeLevel level, unsigned int first, unsigned int n,
                                             unsigned int roots, unsigned long long* totals);
__global__ void ConveyorCreditTwoPlyHiKernel(MergeLevel level, unsigned int first, unsigned int n,
                                             unsigned int roots, unsigned long long* totals);
__global__ void ConveyorCreditThreePlyLoKernel(MergeLevel level, unsigned int first,
                                               unsigned int n, unsigned int roots,
                                               unsigned long long* totals);
__global__ void ConveyorCreditThreePlyHiKernel(MergeLevel level, unsigned int first,
                                               unsigned int n, unsigned int roots,
                                               unsigned long long* totals);
