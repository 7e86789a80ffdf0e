/*
 * Host-side helpers for path counting: a check of the memory budget, decimal text for 128-bit
 * counts, and a one-position move expansion on the device. The expansion packs the position,
 * uploads it, launches the kernel, then reads the child count before copying exactly that many
 * rows back and unpacking them.
 */
#include "host/path_counter.h"

#include <stdexcept>

#include "device/runtime.h"
#include "host/conveyor_launch.h"
#include "host/conveyor_pool.h"
#include "host/device_buffer.h"
#include "kernels/ramp_bits.h"

void RequireBudget(std::uint64_t budget_bytes, std::uint64_t minimum_bytes, std::uint64_t levels) {
  if (budget_bytes >= minimum_bytes) return;
  // The budget is rounded down and the need up, so a shortfall under 1 MiB still shows: 10.5
  // against 10.6 MiB reads as 10 and 11.
  throw std::runtime_error("a budget of " + std::to_string(budget_bytes >> 20) +
                           " MiB cannot hold one position's children on each of the " +
                           std::to_string(levels) + " levels (" +
                           std::to_string((minimum_bytes + (1 << 20) - 1) >> 20) + " MiB needed)");
}

std::string PathCountText(PathCount count) {
  std::string text;
  // std::to_string has no 128-bit overload. Digits come lowest first and go in front; testing
  // after the body makes zero print as "0".
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(count % 10)));
    count /= 10;
  } while (count != 0);
  return text;
}

std::vector<Position> ConveyorChildren(const Position& position) {
  constexpr std::uint32_t kMaxChildren = 256;  // no position has more than 218 moves
  const DeviceBuffer<RampBits> parent(1, "alloc perft position");
  const DeviceBuffer<RampBits> children(kMaxChildren, "alloc perft children");
  const DeviceBuffer<unsigned long long> count(1, "alloc perft counters");
  const RampBits row = TemplatedPackRamp(position.board, position.ep_mask, position.status);
  CheckDevice(gpu::CopyToDevice(parent.data(), &row, sizeof row), "upload perft position");
  // The count read back sizes the copy, so it must start from zero.
  CheckDevice(gpu::Memset(count.data(), 0, sizeof(unsigned long long)), "clear perft count");
  LaunchExpandSide(
      FrontierInput(parent.data(), 1, (position.status & status_bits::kWhiteToMove) != 0),
      children.data(), kMaxChildren, count.data());
  const std::uint64_t n = ReadCounter(count.data());
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  std::vector<RampBits> rows(n);
  CheckDevice(gpu::CopyToHost(rows.data(), children.data(), n * sizeof(RampBits)),
              "copy perft children");
  std::vector<Position> result;
  for (const RampBits& child : rows) result.push_back(TemplatedUnpackRamp(child));
  return result;
}
