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

enum class Memory { Device, Managed };

template <class T>
void Allocate(T*& pointer, std::uint64_t bytes, const char* step, Memory memory = Memory::Device) {
  void* raw = nullptr;
  const auto size = static_cast<std::size_t>(bytes);
  CheckDevice(memory == Memory::Managed ? gpu::MallocManaged(&raw, size) : gpu::Malloc(&raw, size),
              step);
  pointer = static_cast<T*>(raw);
}

template <class T>
void Release(T*& pointer) {
  if (pointer == nullptr) return;
  static_cast<void>(gpu::Free(pointer));
  pointer = nullptr;
}

std::uint64_t RowBytes(std::uint32_t rows) { return std::uint64_t{rows} * sizeof(RampBits); }

void CheckReserve(const ConveyorOptions& options) {
  std::size_t free_bytes = 0, total_bytes = 0;
  CheckDevice(gpu::MemGetInfo(&free_bytes, &total_bytes), "query conveyor memory");
  const std::uint64_t free = free_bytes;
  if (free <= kReserveBytes) return;  // too little to reserve: the allocations decide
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
  return 8 * (28 * static_cast<std::uint64_t>(options.frontier_cap) +
              14 * static_cast<std::uint64_t>(options.d2_capacity) + options.desc_cap);
}

ConveyorPool::ConveyorPool(ConveyorPool&& other) noexcept { *this = std::move(other); }

ConveyorPool& ConveyorPool::operator=(ConveyorPool&& other) noexcept {
  if (this != &other) {
    FreeConveyorPool(*this);
    managed_out = std::exchange(other.managed_out, nullptr);
    d2 = std::exchange(other.d2, nullptr);
    odd_a = std::exchange(other.odd_a, nullptr);
    odd_b = std::exchange(other.odd_b, nullptr);
    descriptors = std::exchange(other.descriptors, nullptr);
    status_hist = std::exchange(other.status_hist, nullptr);
    total = std::exchange(other.total, nullptr);
    terminal = std::exchange(other.terminal, nullptr);
    intermediate = std::exchange(other.intermediate, nullptr);
    parent_terminal = std::exchange(other.parent_terminal, nullptr);
  }
  return *this;
}

ConveyorPool::~ConveyorPool() { FreeConveyorPool(*this); }

ConveyorPool AllocateConveyorPool(const ConveyorOptions& options) {
  CheckReserve(options);
  ConveyorPool pool;
  Allocate(pool.managed_out, sizeof(ConveyorCounters), "alloc managed out", Memory::Managed);
  Allocate(pool.d2, RowBytes(options.d2_capacity), "alloc d2");
  Allocate(pool.odd_a, RowBytes(options.frontier_cap), "alloc odd a");
  Allocate(pool.odd_b, RowBytes(options.frontier_cap), "alloc odd b");
  Allocate(pool.descriptors, std::uint64_t{options.desc_cap} * sizeof(TemplatedMoveDesc),
           "alloc descriptors");
  Allocate(pool.status_hist, sizeof(StatusHistogram), "alloc status hist");
  Allocate(pool.total, kWordBytes, "alloc total");
  Allocate(pool.terminal, kWordBytes, "alloc terminal");
  Allocate(pool.intermediate, kWordBytes, "alloc intermediate");
  Allocate(pool.parent_terminal, kWordBytes, "alloc parent terminal");
  return pool;
}

void ClearConveyorCounters(const ConveyorPool& pool) {
  CheckDevice(gpu::Memset(pool.total, 0, kWordBytes), "clear conveyor total");
  CheckDevice(gpu::Memset(pool.terminal, 0, kWordBytes), "clear conveyor terminal");
  CheckDevice(gpu::Memset(pool.intermediate, 0, kWordBytes), "clear conveyor intermediate");
  CheckDevice(gpu::Memset(pool.parent_terminal, 0, kWordBytes), "clear conveyor parent terminal");
}

void FreeConveyorPool(ConveyorPool& pool) {
  Release(pool.parent_terminal);
  Release(pool.intermediate);
  Release(pool.terminal);
  Release(pool.total);
  Release(pool.status_hist);
  Release(pool.descriptors);
  Release(pool.odd_b);
  Release(pool.odd_a);
  Release(pool.d2);
  Release(pool.managed_out);
}
