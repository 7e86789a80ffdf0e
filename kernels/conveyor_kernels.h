// Entry points of the wave kernels, as the host launches them; the merging
// kernels of varnock-perft are in merge_kernels.h.
//
// Each kernel is a thin wrapper over its device body (Conveyor...Impl) in its
// own module; the host sees only these declarations and launches them through
// gpu::Launch.
#pragma once

#include "chess/board.h"
#include "device/qualifiers.h"

// Carries a chess move-path count down from one root position in waves, each kernel reading a
// buffer that an earlier one filled. Frontier rows are either expanded into child rows, turned
// into move descriptors that later kernels resolve against their parent rows, or counted without
// storing the last plies. Appending kernels share a 64-bit counter that both hands out slots and
// reports how many items were produced, so a producer has to finish before its count can size the
// next launch.
struct RampBits;
struct TemplatedMoveDesc;

// conveyor_root
__global__ void ConveyorFusedRootKernel(Board root, unsigned long long ep_mask,
                                        unsigned char status, RampBits* out, unsigned int capacity,
                                        unsigned long long* counters);

// conveyor_expand
__global__ void ConveyorExpandSideLoKernel(const RampBits* in, unsigned int n, RampBits* out,
                                           unsigned int capacity, unsigned long long* counter);
// The counter advances for every child, but a row is stored only below `capacity`. From zero, 130
// children with capacity 100 leave the counter at 130 and rows 0 to 99 written, so the counter
// can't be used unchecked as the next `n`. Row order depends on which thread claims a slot first.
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
// The sums are 64-bit because replies multiply: a row with 30 children of 30 replies each adds
// 900, though no child row is stored.
__global__ void ConveyorCountTwoPlyHiKernel(const RampBits* rows, unsigned int n,
                                            unsigned long long* intermediate,
                                            unsigned long long* total,
                                            unsigned long long* parent_terminal,
                                            unsigned long long* terminal);
// An 8-byte descriptor holds its parent's index but not the other pieces, so `parents` must be the
// same rows, in the same order, that the descriptors were emitted from.
__global__ void ConveyorCountDescRepliesKernel(const RampBits* parents,
                                               const TemplatedMoveDesc* descriptors, unsigned int n,
                                               unsigned long long* total,
                                               unsigned long long* terminal);

// conveyor_desc (Lo) and conveyor_emit_hi (Hi)
__global__ void ConveyorEmitDescLoKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count);
// Every input row must have white to move: the generator half is fixed at compile time, not chosen
// from the row's status.
__global__ void ConveyorEmitDescHiKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count);

// conveyor_advance
__global__ void ConveyorAdvanceDescLoKernel(const RampBits* parents,
                                            const TemplatedMoveDesc* descriptors, unsigned int n,
                                            RampBits* out, unsigned int cap,
                                            unsigned long long* count);
// The appended rows are the children of the position each descriptor leads to, hence two plies
// below `parents`.
__global__ void ConveyorAdvanceDescHiKernel(const RampBits* parents,
                                            const TemplatedMoveDesc* descriptors, unsigned int n,
                                            RampBits* out, unsigned int cap,
                                            unsigned long long* count);
