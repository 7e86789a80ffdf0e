// The CPU stand-in for the runtime interface: device memory is host memory,
// copies and fills are synchronous, a launch runs the whole grid before it
// returns, and events read a steady clock.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "device/cpu/fault_injection.h"
#include "device/cpu/host_memory.h"
#include "device/cpu/standin_launch.h"
#include "device/runtime.h"

namespace standin {
namespace {

// Relies on Launch being the last enumerator of Call: a kind placed after it would index past the
// counters.
constexpr std::size_t kCallKinds = static_cast<std::size_t>(Call::Launch) + 1;

struct Fault {
  Call call;
  int first, last;  // 1-based call numbers, inclusive
  gpu::Error error;
};

struct FaultState {
  std::array<int, kCallKinds> calls{};
  std::vector<Fault> faults;
  bool memory_overridden = false;
  std::size_t free_bytes = 0, total_bytes = 0;
};

FaultState& Faults() {
  static FaultState state;
  return state;
}

// LaunchKernel returns nothing, so its failure waits here for GetLastError. A later failed launch
// overwrites it; a successful one leaves it alone.
gpu::Error pending_launch_error = gpu::kSuccess;

// What AdviseNextLaunchWrites named, until a launch takes it or memory is freed.
PageRange next_launch_writes;

// Counts the call and returns the injected failure for it, if any.
gpu::Error Check(Call call) {
  FaultState& state = Faults();
  // Counting comes before the comparison, so numbers start at 1 and calls that are made to fail
  // count too. Where ranges overlap, the fault injected first wins.
  const int number = ++state.calls[static_cast<std::size_t>(call)];
  for (const Fault& f : state.faults)
    if (f.call == call && number >= f.first && number <= f.last) return f.error;
  return gpu::kSuccess;
}

// The product has a limit of its own besides the limit of each axis: 32 x 32 x 1 is 1024 threads
// and passes, 32 x 32 x 2 fails although each axis is in range. A zero axis makes the product 0
// and fails as well.
bool ValidConfiguration(const gpu::Dim3& grid, const gpu::Dim3& block) {
  const unsigned long long threads = static_cast<unsigned long long>(block.x) * block.y * block.z;
  return threads >= 1 && threads <= 1024 && block.x <= 1024 && block.y <= 1024 && block.z <= 64 &&
         grid.x >= 1 && grid.y >= 1 && grid.z >= 1 && grid.x <= 0x7fffffffu && grid.y <= 65535 &&
         grid.z <= 65535;
}

}  // namespace

// `nth` counts from the calls already made, not from the start: after 3 calls, nth = 1 and times =
// 2 cover calls 4 and 5.
void InjectFault(Call call, int nth, gpu::Error error, int times) {
  FaultState& state = Faults();
  const int done = state.calls[static_cast<std::size_t>(call)];
  state.faults.push_back(Fault{call, done + nth, done + nth + times - 1, error});
}

void SetMemoryInfo(std::size_t free_bytes, std::size_t total_bytes) {
  FaultState& state = Faults();
  state.memory_overridden = true;
  state.free_bytes = free_bytes;
  state.total_bytes = total_bytes;
}

// Also zeroes the call counters and drops the memory override. The live allocation count and the
// hint for the next launch stay.
void ResetFaults() {
  Faults() = FaultState{};
  pending_launch_error = gpu::kSuccess;
}

}  // namespace standin

namespace gpu {

using standin::Call;
using standin::Check;

struct Event {
  std::chrono::steady_clock::time_point time{};
  bool recorded = false;
};

const char* ErrorString(Error error) {
  switch (error) {
    case kSuccess: return "no error";
    case standin::kErrorInvalidValue: return "invalid argument";
    case standin::kErrorMemoryAllocation: return "out of memory";
    case standin::kErrorInvalidConfiguration: return "invalid configuration argument";
    case standin::kErrorNoDevice: return "no CUDA-capable device is detected";
    case standin::kErrorInvalidDevice: return "invalid device ordinal";
    case standin::kErrorInvalidResourceHandle: return "invalid resource handle";
    case standin::kErrorLaunchFailure: return "unspecified launch failure";
    default: return "unrecognized error code";
  }
}

Error MemGetInfo(std::size_t* free_bytes, std::size_t* total_bytes) {
  if (Error e = Check(Call::MemGetInfo)) return e;
  const auto& state = standin::Faults();
  if (state.memory_overridden) {
    *free_bytes = state.free_bytes;
    *total_bytes = state.total_bytes;
    return kSuccess;
  }
  const standin::HostMemory memory = standin::QueryHostMemory();
  *free_bytes = memory.available_bytes;
  *total_bytes = memory.total_bytes;
  return kSuccess;
}

namespace {

// Non-null blocks handed out and not yet freed.
std::atomic<std::size_t> live_allocations{0};

// Large blocks come straight from the system as untouched pages, so memory a
// kernel never writes is never made resident.
Error Allocate(void** pointer, std::size_t bytes) {
  *pointer = nullptr;
  // An empty request succeeds with a null pointer and is not counted. Free, and fills and copies
  // of zero bytes, accept that pointer.
  if (bytes == 0) return kSuccess;
  *pointer = std::malloc(bytes);
  if (*pointer == nullptr) return standin::kErrorMemoryAllocation;
  ++live_allocations;
  return kSuccess;
}

}  // namespace

// An injected failure returns before Allocate runs, so `*pointer` keeps its old value; a real one
// leaves it null.
Error Malloc(void** pointer, std::size_t bytes) {
  if (Error e = Check(Call::Malloc)) return e;
  return Allocate(pointer, bytes);
}

Error MallocManaged(void** pointer, std::size_t bytes) {
  if (Error e = Check(Call::MallocManaged)) return e;
  return Allocate(pointer, bytes);
}

Error Memset(void* pointer, int value, std::size_t bytes) {
  if (Error e = Check(Call::Memset)) return e;
  // Must come before the null test, since an empty allocation's pointer is null.
  if (bytes == 0) return kSuccess;
  if (pointer == nullptr) return standin::kErrorInvalidValue;
  std::memset(pointer, value, bytes);
  return kSuccess;
}

// Skips Check, so it neither advances a call counter nor takes an injected fault.
Error AdviseRandomAccess(void* pointer, std::size_t bytes) {
  standin::AdviseHugePages(pointer, bytes);
  return kSuccess;
}

// Holds a single range: a second call before the launch replaces the first.
Error AdviseNextLaunchWrites(void* pointer, std::size_t bytes) {
  standin::next_launch_writes = {pointer, bytes};
  return kSuccess;
}

// An injected failure returns before anything is released: the block stays valid and counted, and
// the launch hint stays too.
Error Free(void* pointer) {
  if (Error e = Check(Call::Free)) return e;
  if (pointer != nullptr) --live_allocations;
  // The hinted block may be this one: its pages are about to go away.
  standin::next_launch_writes = {};
  std::free(pointer);
  return kSuccess;
}

namespace {

// Shared by the three copy directions, which differ only in the Call they are counted under. The
// ranges must not overlap, as memcpy requires.
Error Copy(Call call, void* destination, const void* source, std::size_t bytes) {
  if (Error e = Check(call)) return e;
  if (bytes == 0) return kSuccess;  // a null pointer is fine with nothing to copy
  if (destination == nullptr || source == nullptr) return standin::kErrorInvalidValue;
  std::memcpy(destination, source, bytes);
  return kSuccess;
}

}  // namespace

Error CopyToHost(void* host_destination, const void* device_source, std::size_t bytes) {
  return Copy(Call::CopyToHost, host_destination, device_source, bytes);
}

Error CopyToDevice(void* device_destination, const void* host_source, std::size_t bytes) {
  return Copy(Call::CopyToDevice, device_destination, host_source, bytes);
}

Error CopyToSymbol(const void* symbol, const void* host_source, std::size_t bytes) {
  // Device variables are ordinary globals here; the upload is their only writer.
  return Copy(Call::CopyToSymbol, const_cast<void*>(symbol), host_source, bytes);
}

// There is nothing to wait for. A pending launch error is not reported here; only GetLastError
// hands it out.
Error DeviceSynchronize() { return Check(Call::DeviceSynchronize); }

Error EventCreate(Event** event) {
  if (Error e = Check(Call::EventCreate)) return e;
  *event = new Event;
  return kSuccess;
}

Error EventRecord(Event* event) {
  if (Error e = Check(Call::EventRecord)) return e;
  if (event == nullptr) return standin::kErrorInvalidResourceHandle;
  // Every earlier operation has completed: launches and copies are synchronous.
  event->time = std::chrono::steady_clock::now();
  event->recorded = true;
  return kSuccess;
}

// A recorded event is already complete, so only the handle is checked; an event never recorded
// passes too.
Error EventSynchronize(Event* event) {
  if (Error e = Check(Call::EventSynchronize)) return e;
  return event == nullptr ? standin::kErrorInvalidResourceHandle : kSuccess;
}

// Both events must have been recorded. The difference is signed: a stop recorded before the start
// gives a negative time.
Error EventElapsedMs(float* milliseconds, Event* start, Event* stop) {
  if (Error e = Check(Call::EventElapsedMs)) return e;
  if (start == nullptr || stop == nullptr || !start->recorded || !stop->recorded)
    return standin::kErrorInvalidResourceHandle;
  *milliseconds = std::chrono::duration<float, std::milli>(stop->time - start->time).count();
  return kSuccess;
}

Error EventDestroy(Event* event) {
  if (Error e = Check(Call::EventDestroy)) return e;
  delete event;
  return kSuccess;
}

Error SetDevice(unsigned device) {
  return device == 0 ? kSuccess : standin::kErrorInvalidDevice;
}

Error GetCacheBytes(std::size_t* bytes) {
  *bytes = standin::LastLevelCacheBytes();
  return kSuccess;
}

Error GetDeviceCount(unsigned* count) {
  *count = 1;
  return kSuccess;
}

// The count is settled once, by this call or by the creation of the pool. After that only the same
// number succeeds; zero is refused at any time.
Error SetWorkerThreads(unsigned threads) {
  return standin::SetWorkerCount(threads) ? kSuccess : standin::kErrorInvalidValue;
}

// Reading clears the error, so a second call reports success unless another launch has failed in
// between.
Error GetLastError() {
  const Error error = standin::pending_launch_error;
  standin::pending_launch_error = kSuccess;
  return error;
}

void LaunchKernel(const KernelCall& call, Dim3 grid, Dim3 block) {
  // Taken before the checks, so a launch that fails also uses up the hint and it cannot reach a
  // later, unrelated launch.
  const standin::PageRange writes = std::exchange(standin::next_launch_writes, {});
  Error error = Check(Call::Launch);
  // An injected error takes precedence over an invalid configuration.
  if (error == kSuccess && !standin::ValidConfiguration(grid, block))
    error = standin::kErrorInvalidConfiguration;
  if (error != kSuccess) {
    standin::pending_launch_error = error;
    return;
  }
  standin::RunGrid(call, grid, block, writes);
}

}  // namespace gpu

std::size_t standin::LiveAllocations() { return gpu::live_allocations; }
