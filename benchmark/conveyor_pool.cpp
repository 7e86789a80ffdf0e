/*
 * Sizes, allocates, clears and releases the device buffers of a run. AllocateConveyorPool first
 * weighs the request against the memory the device reports free, then fills the pool one buffer at
 * a time; because the pool's members own their memory, a throw midway gives back those already
 * made. FreeConveyorPool spells out the reverse order by hand, and move assignment goes through it
 * before taking over the other pool's buffers. ClearConveyorCounters touches just the four
 * one-word counters.
 */
#include "benchmark/conveyor_pool.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

#include "launch/device_error.h"

namespace {

constexpr std::uint64_t kReserveBytes = 2147483648;  // 2 GiB left to the rest of the system
constexpr std::size_t kWordBytes = sizeof(unsigned long long);
// managed_out, status_hist and the four counters.
constexpr std::uint64_t kSmallBufferBytes =
    sizeof(ConveyorCounters) + sizeof(StatusHistogram) + 4 * kWordBytes;

void CheckReserve(const ConveyorOptions& options) {
  std::size_t free_bytes = 0, total_bytes = 0;
  CheckDevice(gpu::MemGetInfo(&free_bytes, &total_bytes), "query conveyor memory");
  const std::uint64_t free = free_bytes;
  // The early return also keeps the unsigned difference below from wrapping: past this line it is
  // at least 1.
  if (free <= kReserveBytes) return;  // too little to reserve: the allocations decide
  // With the default options the large buffers take 1953497088 bytes, exactly 1863 MiB, so a
  // device above the reserve needs about 3.8 GiB free to pass.
  const std::uint64_t request = ConveyorPoolBytes(options) + kSmallBufferBytes;
  if (request > free - kReserveBytes) {
    throw std::runtime_error(
        "conveyor pool request exceeds VRAM reserve: request=" + std::to_string(request) +
        " free=" + std::to_string(free) + " reserve=" + std::to_string(kReserveBytes) +
        "; lower --frontier-cap or --desc-cap");
  }
}

}  // namespace

std::uint64_t ConveyorPoolBytes(const ConveyorOptions& options) {
  // In 8-byte words, a row takes 14 and a descriptor 1; 28 covers the two odd-ply buffers of
  // frontier_cap rows together. The casts widen before multiplying, since 28 x 2^28 would already
  // wrap in 32 bits. A change to either layout has to be carried into these factors.
  return 8 * (28 * static_cast<std::uint64_t>(options.frontier_cap) +
              14 * static_cast<std::uint64_t>(options.d2_capacity) + options.desc_cap);
}

ConveyorPool& ConveyorPool::operator=(ConveyorPool&& other) noexcept {
  if (this != &other) {
    // Releasing up front keeps the reverse order; the moves below run in field order and land in
    // members that are already empty.
    FreeConveyorPool(*this);
    managed_out = std::move(other.managed_out);
    d2 = std::move(other.d2);
    odd_a = std::move(other.odd_a);
    odd_b = std::move(other.odd_b);
    descriptors = std::move(other.descriptors);
    status_hist = std::move(other.status_hist);
    total = std::move(other.total);
    terminal = std::move(other.terminal);
    intermediate = std::move(other.intermediate);
    parent_terminal = std::move(other.parent_terminal);
  }
  return *this;
}

ConveyorPool AllocateConveyorPool(const ConveyorOptions& options) {
  CheckReserve(options);
  ConveyorPool pool;
  // Managed because RunScenario zeroes and reads these words directly from the host. The size is
  // given in words: 256 bytes make 32.
  pool.managed_out = DeviceBuffer<unsigned long long>(sizeof(ConveyorCounters) / kWordBytes,
                                                      "alloc managed out", DeviceMemory::Managed);
  pool.d2 = DeviceBuffer<RampBits>(options.d2_capacity, "alloc d2");
  pool.odd_a = DeviceBuffer<RampBits>(options.frontier_cap, "alloc odd a");
  pool.odd_b = DeviceBuffer<RampBits>(options.frontier_cap, "alloc odd b");
  pool.descriptors = DeviceBuffer<TemplatedMoveDesc>(options.desc_cap, "alloc descriptors");
  pool.status_hist =
      DeviceBuffer<unsigned long long>(sizeof(StatusHistogram) / kWordBytes, "alloc status hist");
  pool.total = DeviceBuffer<unsigned long long>(1, "alloc total");
  pool.terminal = DeviceBuffer<unsigned long long>(1, "alloc terminal");
  pool.intermediate = DeviceBuffer<unsigned long long>(1, "alloc intermediate");
  pool.parent_terminal = DeviceBuffer<unsigned long long>(1, "alloc parent terminal");
  return pool;
}

void ClearConveyorCounters(const ConveyorPool& pool) {
  CheckDevice(gpu::Memset(pool.total.data(), 0, kWordBytes), "clear conveyor total");
  CheckDevice(gpu::Memset(pool.terminal.data(), 0, kWordBytes), "clear conveyor terminal");
  CheckDevice(gpu::Memset(pool.intermediate.data(), 0, kWordBytes), "clear conveyor intermediate");
  CheckDevice(gpu::Memset(pool.parent_terminal.data(), 0, kWordBytes),
              "clear conveyor parent terminal");
}

// A buffer added to the pool needs a line here, in the move assignment and in
// AllocateConveyorPool. Once this has run, the pool's destructor finds nothing left to release.
void FreeConveyorPool(ConveyorPool& pool) {
  pool.parent_terminal.Release();
  pool.intermediate.Release();
  pool.terminal.Release();
  pool.total.Release();
  pool.status_hist.Release();
  pool.descriptors.Release();
  pool.odd_b.Release();
  pool.odd_a.Release();
  pool.d2.Release();
  pool.managed_out.Release();
}
