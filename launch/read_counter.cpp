/*
 * Copies the counter into a host local, throwing if the copy fails.
 */
#include "launch/read_counter.h"

#include "launch/device_error.h"

std::uint64_t ReadCounter(const unsigned long long* counter) {
  unsigned long long value = 0;
  CheckDevice(gpu::CopyToHost(&value, counter, sizeof value), "copy ull");
  return value;
}
