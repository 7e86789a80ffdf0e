// What the host reads back from the kernels: the managed counter block and
// the status histogram. No device code, so host code includes it freely.
#pragma once

// The 256-byte managed block the host reads directly after a device
// synchronisation. Words other than the two below carry nothing.
struct ConveyorCounters {
  unsigned long long words[32];
};
static_assert(sizeof(ConveyorCounters) == 256, "the counter block is 256 bytes");

// Positions two plies below the root, stored once by ConveyorFusedRootKernel
// (even when they do not all fit into d2).
inline constexpr int kConveyorD2CountWord = 1;
// Positions three plies below the root, one atomic add per child by the side
// expansion kernels (even when they do not all fit into odd_a).
inline constexpr int kConveyorD3CountWord = 2;

// One word per status byte; cleared by the host at every scenario and
// otherwise unused.
struct StatusHistogram {
  unsigned long long by_status[64];
};
static_assert(sizeof(StatusHistogram) == 512, "the status histogram is 512 bytes");
