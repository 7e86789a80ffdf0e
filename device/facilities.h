// Device-code facilities used by the kernels and the move generator:
// qualifiers, thread and block indices, 64-bit atomic add, population count,
// find-first-set, the high word of a 64 x 64-bit product, read-only loads and
// prefetches, static block-shared memory and the block-wide barrier; the
// acquire loads and release stores of words that threads hand data over with
// while a kernel runs, and the relaxed words and fences of a sequence lock;
// and the bit instructions some host processors have
// (device/bit_instructions.h).
//
// Under nvcc they are CUDA's own. Under a plain C++ compiler the stand-in
// supplies them with the same spelling, so kernel sources are CUDA C++ that
// either compiler accepts.
#pragma once

#include "device/qualifiers.h"

#if !defined(__CUDACC__)
#include "device/cpu/standin_facilities.h"
#endif

#if defined(__CUDACC__)
#include <cuda/atomic>

// A word that several threads read and write at once.
__device__ __forceinline__ cuda::atomic_ref<unsigned long long, cuda::thread_scope_device> WordRef(
    const unsigned long long* address) {
  return cuda::atomic_ref<unsigned long long, cuda::thread_scope_device>(
      *const_cast<unsigned long long*>(address));
}

// A load that sees a value AtomicStoreRelease stored also sees every write
// the storing thread made before it.
__device__ __forceinline__ unsigned long long AtomicLoadAcquire(
    const unsigned long long* address) {
  return WordRef(address).load(cuda::memory_order_acquire);
}

__device__ __forceinline__ void AtomicStoreRelease(unsigned long long* address,
                                                   unsigned long long value) {
  WordRef(address).store(value, cuda::memory_order_release);
}

// Words that are read and written whole by several threads at once, with
// their order set by the fences below (a sequence lock's data words).
__device__ __forceinline__ unsigned long long AtomicLoadRelaxed(const unsigned long long* address) {
  return WordRef(address).load(cuda::memory_order_relaxed);
}

__device__ __forceinline__ void AtomicStoreRelaxed(unsigned long long* address,
                                                   unsigned long long value) {
  WordRef(address).store(value, cuda::memory_order_relaxed);
}

__device__ __forceinline__ void FenceAcquire() {
  cuda::atomic_thread_fence(cuda::memory_order_acquire, cuda::thread_scope_device);
}

__device__ __forceinline__ void FenceRelease() {
  cuda::atomic_thread_fence(cuda::memory_order_release, cuda::thread_scope_device);
}

// A new index from `counter`, which every thread of the grid claims from:
// distinct for every claim, below the counter's final value. The threads of
// a warp that claim from the same counter together take their indices with
// one add. `capacity` is the CPU stand-in's, whose workers claim in batches.
__device__ __forceinline__ unsigned long long ClaimIndex(unsigned long long* counter,
                                                         unsigned long long) {
  const unsigned group =
      __match_any_sync(__activemask(), reinterpret_cast<unsigned long long>(counter));
  unsigned lanes_below;
  asm("mov.u32 %0, %%lanemask_lt;" : "=r"(lanes_below));
  const int leader = __ffs(group) - 1;
  unsigned long long first = 0;
  if ((lanes_below & group) == 0)
    first = atomicAdd(counter, static_cast<unsigned long long>(__popc(group)));
  first = __shfl_sync(group, first, leader);
  return first + __popc(lanes_below & group);
}

// The GPU hides a load's wait behind other warps: nothing is asked ahead.
inline constexpr bool kPrefetchPays = false;
__device__ __forceinline__ void PrefetchForRead(const void*, unsigned) {}
__device__ __forceinline__ void PrefetchForWrite(const void*) {}
#endif

#include "device/bit_instructions.h"
