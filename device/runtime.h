// The runtime calls the host makes, behind one narrow interface.
//
// Two implementations exist: device/cuda (the CUDA runtime) and device/cpu
// (the stand-in that runs kernels on the CPU). Host code includes this header
// and never a CUDA header; nothing outside device/ knows which one is linked.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace gpu {

// 0 is success; any other value is a failure whose text is ErrorString(code).
using Error = int;
inline constexpr Error kSuccess = 0;

const char* ErrorString(Error error);

Error MemGetInfo(std::size_t* free_bytes, std::size_t* total_bytes);
Error Malloc(void** pointer, std::size_t bytes);
// Memory the host may read and write directly (attached globally).
Error MallocManaged(void** pointer, std::size_t bytes);
Error Memset(void* pointer, int value, std::size_t bytes);
Error Free(void* pointer);
Error CopyToHost(void* host_destination, const void* device_source, std::size_t bytes);
Error CopyToDevice(void* device_destination, const void* host_source, std::size_t bytes);
// Whole-table upload into a device variable; `symbol` is the variable's
// address as the host sees it.
Error CopyToSymbol(const void* symbol, const void* host_source, std::size_t bytes);
Error DeviceSynchronize();

struct Event;
Error EventCreate(Event** event);
Error EventRecord(Event* event);
Error EventSynchronize(Event* event);
Error EventElapsedMs(float* milliseconds, Event* start, Event* stop);
Error EventDestroy(Event* event);

// Makes `device` the GPU of the calling thread (the stand-in has device 0).
Error SetDevice(unsigned device);

// The number of GPUs this process sees (the stand-in's one).
Error GetDeviceCount(unsigned* count);

// Bytes of the current device's last-level cache, 0 when unknown: the L2 of
// a GPU; the host's L3 (else L2) for the stand-in. Random accesses confined
// to that many bytes run at the cache's speed, not the memory's.
Error GetCacheBytes(std::size_t* bytes);

// Tells the device that kernels read and write the block at random, a few
// words at a time (hash tables). The CPU stand-in backs it with huge pages
// where the system has them, so such reads miss the TLB far less; a GPU's
// memory has large pages already and the CUDA runtime ignores it.
Error AdviseRandomAccess(void* pointer, std::size_t bytes);

// Tells the device that the next launch writes every page of
// [pointer, pointer + bytes), from the start on. The CPU stand-in gives one of
// its workers the faulting-in of those pages, ahead of the kernel's writes,
// and runs the launch's blocks on the others; a GPU's memory is resident from
// its allocation and the CUDA runtime ignores it. Freeing memory drops a hint
// that no launch has taken yet.
Error AdviseNextLaunchWrites(void* pointer, std::size_t bytes);

// The number of host threads that run kernels: the CPU stand-in's workers,
// to be set before the first launch. The CUDA runtime has none and ignores it.
Error SetWorkerThreads(unsigned threads);

// Returns and clears the error of the last failed launch.
Error GetLastError();

struct Dim3 {
  unsigned int x = 1, y = 1, z = 1;
};

// A kernel entry with its arguments, type-erased so that one non-template
// launch call serves both implementations: the CUDA runtime takes `entry` and
// `arguments`; the stand-in calls `invoke` once per GPU thread.
struct KernelCall {
  const void* entry;
  void** arguments;
  void (*invoke)(const void* entry, void** arguments);
};

// Launches on the default stream with no dynamic shared memory. A refused
// configuration skips the launch and is reported by GetLastError().
void LaunchKernel(const KernelCall& call, Dim3 grid, Dim3 block);

namespace detail {

template <class... Params, std::size_t... I>
void InvokeEntry(const void* entry, void** arguments, std::index_sequence<I...>) {
  auto kernel = reinterpret_cast<void (*)(Params...)>(const_cast<void*>(entry));
  kernel(*static_cast<std::remove_reference_t<Params>*>(arguments[I])...);
}

template <class... Params>
void Invoke(const void* entry, void** arguments) {
  InvokeEntry<Params...>(entry, arguments, std::index_sequence_for<Params...>{});
}

}  // namespace detail

// Launches `kernel(args...)` on grid x block. The arguments are converted to
// the kernel's parameter types first, as a CUDA launch does.
template <class... Params, class... Args>
void Launch(void (*kernel)(Params...), Dim3 grid, Dim3 block, Args&&... args) {
  static_assert(sizeof...(Params) == sizeof...(Args), "kernel argument count");
  std::tuple<std::remove_cvref_t<Params>...> values(std::forward<Args>(args)...);
  void* pointers[sizeof...(Params) + 1] = {};
  std::apply(
      [&](auto&... value) {
        std::size_t i = 0;
        ((pointers[i++] = static_cast<void*>(&value)), ...);
      },
      values);
  KernelCall call{reinterpret_cast<const void*>(kernel), pointers, &detail::Invoke<Params...>};
  LaunchKernel(call, grid, block);
}

}  // namespace gpu
