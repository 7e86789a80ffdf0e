// Device counters read back by the host.
#pragma once

#include <cstdint>

// Blocking read of one 8-byte device counter.
std::uint64_t ReadCounter(const unsigned long long* counter);
