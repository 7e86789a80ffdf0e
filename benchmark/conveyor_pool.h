// The conveyor pool: the ten device buffers every kernel of a run works in,
// allocated once per run and reused by every scenario.
#pragma once

#include <cstdint>

#include "benchmark/options.h"
#include "kernels/layout/counter_layout.h"
#include "kernels/layout/desc_layout.h"
#include "kernels/layout/ramp_bits.h"
#include "launch/conveyor_launch.h"
#include "launch/device_buffer.h"

// Owns its buffers: they are released when the pool is destroyed (last
// allocated first), on every path out of a run, a failed allocation
// included. Move-only.
struct ConveyorPool {
  DeviceBuffer<unsigned long long> managed_out;  // ConveyorCounters, 256 bytes, managed
  DeviceBuffer<RampBits> d2;                     // d2_capacity rows two plies below the root
  DeviceBuffer<RampBits> odd_a;                  // frontier_cap rows of an odd ply
  DeviceBuffer<RampBits> odd_b;                  // frontier_cap rows of an odd ply
  DeviceBuffer<TemplatedMoveDesc> descriptors;   // desc_cap descriptors
  DeviceBuffer<unsigned long long> status_hist;  // StatusHistogram, 64 words
  DeviceBuffer<unsigned long long> total;
  DeviceBuffer<unsigned long long> terminal;
  DeviceBuffer<unsigned long long> intermediate;
  DeviceBuffer<unsigned long long> parent_terminal;

  WaveCounters Counters() const {
    return {total.data(), terminal.data(), intermediate.data(), parent_terminal.data()};
  }

  ConveyorPool() = default;
  ConveyorPool(ConveyorPool&& other) noexcept = default;
  // Releases this pool's buffers, last allocated first, before taking the
  // other's.
  ConveyorPool& operator=(ConveyorPool&& other) noexcept;
  ConveyorPool(const ConveyorPool&) = delete;
  ConveyorPool& operator=(const ConveyorPool&) = delete;
  ~ConveyorPool() = default;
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
