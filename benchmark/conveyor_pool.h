// The conveyor pool: the ten device buffers every kernel of a run works in,
// allocated once per run and reused by every scenario.
#pragma once

#include <cstdint>

#include "benchmark/options.h"
#include "kernels/layout/counter_layout.h"
#include "kernels/layout/desc_layout.h"
#include "kernels/layout/ramp_bits.h"
#include "launch/conveyor_launch.h"

// Owns its buffers: they are released when the pool is destroyed, on every
// path out of a run, a failed allocation included. Move-only.
struct ConveyorPool {
  unsigned long long* managed_out = nullptr;  // ConveyorCounters, 256 bytes, managed
  RampBits* d2 = nullptr;                     // d2_capacity rows two plies below the root
  RampBits* odd_a = nullptr;                  // frontier_cap rows of an odd ply
  RampBits* odd_b = nullptr;                  // frontier_cap rows of an odd ply
  TemplatedMoveDesc* descriptors = nullptr;   // desc_cap descriptors
  unsigned long long* status_hist = nullptr;  // StatusHistogram, 64 words
  unsigned long long* total = nullptr;
  unsigned long long* terminal = nullptr;
  unsigned long long* intermediate = nullptr;
  unsigned long long* parent_terminal = nullptr;

  WaveCounters Counters() const { return {total, terminal, intermediate, parent_terminal}; }

  ConveyorPool() = default;
  ConveyorPool(ConveyorPool&& other) noexcept;
  ConveyorPool& operator=(ConveyorPool&& other) noexcept;
  ConveyorPool(const ConveyorPool&) = delete;
  ConveyorPool& operator=(const ConveyorPool&) = delete;
  ~ConveyorPool();
};

// Bytes of the four row and descriptor buffers:
// 8 x (28 x frontier_cap + 14 x d2_capacity + desc_cap).
std::uint64_t ConveyorPoolBytes(const ConveyorOptions& options);

// Allocates the ten buffers in field order, uncleared. When more than 2 GiB
// of device memory is free, refuses a request that would leave less than
// 2 GiB free.
ConveyorPool AllocateConveyorPool(const ConveyorOptions& options);

// Zeroes total, terminal, intermediate and parent_terminal, in that order.
void ClearConveyorCounters(const ConveyorPool& pool);

// Releases the buffers, last allocated first, ignoring the results, and
// nulls every pointer; the destructor does the same for a pool still held.
void FreeConveyorPool(ConveyorPool& pool);
