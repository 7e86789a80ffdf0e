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

// The GPU hides a load's wait behind other warps: nothing is asked ahead.
inline constexpr bool kPrefetchPays = false;
__device__ __forceinline__ void PrefetchForRead(const void*, unsigned) {}
__device__ __forceinline__ void PrefetchForWrite(const void*) {}
#endif

#include "device/bit_instructions.h"
