// Test hooks of the CPU stand-in: make chosen runtime calls fail and set the
// memory figures it reports, so that every runtime failure of the host can be
// produced end to end.
#pragma once

#include <cstddef>

#include "device/runtime.h"

namespace standin {

// The stand-in's own error codes (ErrorString gives their texts).
inline constexpr gpu::Error kErrorInvalidValue = 1;
inline constexpr gpu::Error kErrorMemoryAllocation = 2;
inline constexpr gpu::Error kErrorInvalidConfiguration = 9;
inline constexpr gpu::Error kErrorNoDevice = 100;
inline constexpr gpu::Error kErrorInvalidDevice = 101;
inline constexpr gpu::Error kErrorInvalidResourceHandle = 400;
inline constexpr gpu::Error kErrorLaunchFailure = 719;

enum class Call {
  MemGetInfo,
  Malloc,  // plain device allocations only
  MallocManaged,
  Memset,
  Free,
  CopyToHost,
  CopyToDevice,
  CopyToSymbol,
  DeviceSynchronize,
  EventCreate,
  EventRecord,
  EventSynchronize,
  EventElapsedMs,
  EventDestroy,
  Launch,  // fails as a refused launch configuration: skipped, seen by GetLastError
};

// Calls `nth` (1-based, counted from now) to `nth + times - 1` of `call` fail
// with `error` instead of running.
void InjectFault(Call call, int nth, gpu::Error error, int times = 1);

// Overrides the figures MemGetInfo reports.
void SetMemoryInfo(std::size_t free_bytes, std::size_t total_bytes);

// Device and managed blocks allocated and not yet freed.
std::size_t LiveAllocations();

// Drops every injected fault, the call counts, the memory override and the
// pending launch error.
void ResetFaults();

// RAII form for tests: resets on entry and on exit.
struct FaultScope {
  FaultScope() { ResetFaults(); }
  ~FaultScope() { ResetFaults(); }
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
};

}  // namespace standin
