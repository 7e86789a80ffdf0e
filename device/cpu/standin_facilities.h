// CPU stand-in for the CUDA device facilities that Varnock's kernels use.
//
// A launch runs every block of the grid on a pool of worker threads (see
// standin_launch.h). Each worker runs one block at a time, so per-worker
// storage is per-block storage: `__shared__` variables become thread_local
// statics, and the indices are thread_local values set by the launcher
// before each GPU thread runs.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "device/cpu/standin_qualifiers.h"

#if defined(_MSC_VER)
#include <intrin.h>
#include <xmmintrin.h>
#endif

#define __shared__ static thread_local

struct uint3 {
  unsigned int x, y, z;
};

struct dim3 {
  unsigned int x = 1, y = 1, z = 1;
};

namespace standin {

// Indices of the GPU thread currently running on this worker.
struct ThreadCoordinates {
  uint3 thread_idx{0, 0, 0};
  uint3 block_idx{0, 0, 0};
  dim3 block_dim{};
  dim3 grid_dim{};
  unsigned long long launch = 0;  // the grid's launch, numbered from 1
};

extern thread_local ThreadCoordinates current_thread;

// Block-wide barrier: every thread of the block that has not yet returned
// arrives before any continues.
void SyncThreads();

}  // namespace standin

#define threadIdx (::standin::current_thread.thread_idx)
#define blockIdx (::standin::current_thread.block_idx)
#define blockDim (::standin::current_thread.block_dim)
#define gridDim (::standin::current_thread.grid_dim)

inline void __syncthreads() { standin::SyncThreads(); }

// Returns the old value, as CUDA's atomicAdd does.
inline unsigned long long atomicAdd(unsigned long long* address, unsigned long long value) {
  return std::atomic_ref<unsigned long long>(*address).fetch_add(value, std::memory_order_relaxed);
}

namespace standin {

// ClaimIndex's batches; see below.
unsigned long long ClaimIndexInBatches(unsigned long long* counter, unsigned long long capacity);

}  // namespace standin

// A new index from `counter`, which every worker claims from: distinct for
// every claim of the launch, below the counter's final value, and below
// `capacity` unless the counter had reached it. A worker takes a batch of
// indices with one add (at most 1/64 of the capacity among all workers at
// once), so that the counter's cache line does not move between cores at
// every claim; the indices a batch leaves at the end of the launch are
// never returned, and the counter counts them.
inline unsigned long long ClaimIndex(unsigned long long* counter, unsigned long long capacity) {
  return standin::ClaimIndexInBatches(counter, capacity);
}

// Compare-and-swap and exchange return the old value, as CUDA's do.
inline unsigned long long atomicCAS(unsigned long long* address, unsigned long long compare,
                                    unsigned long long value) {
  std::atomic_ref<unsigned long long>(*address).compare_exchange_strong(
      compare, value, std::memory_order_acq_rel, std::memory_order_acquire);
  return compare;
}

inline unsigned long long atomicExch(unsigned long long* address, unsigned long long value) {
  return std::atomic_ref<unsigned long long>(*address).exchange(value, std::memory_order_acq_rel);
}

// A word that several threads read and write at once.
inline std::atomic_ref<unsigned long long> WordRef(const unsigned long long* address) {
  return std::atomic_ref<unsigned long long>(*const_cast<unsigned long long*>(address));
}

// The hand-over load and store that device/facilities.h gives kernels under
// nvcc.
inline unsigned long long AtomicLoadAcquire(const unsigned long long* address) {
  return WordRef(address).load(std::memory_order_acquire);
}

inline void AtomicStoreRelease(unsigned long long* address, unsigned long long value) {
  WordRef(address).store(value, std::memory_order_release);
}

// Words that are read and written whole by several threads at once, with
// their order set by the fences below (a sequence lock's data words).
inline unsigned long long AtomicLoadRelaxed(const unsigned long long* address) {
  return WordRef(address).load(std::memory_order_relaxed);
}

inline void AtomicStoreRelaxed(unsigned long long* address, unsigned long long value) {
  WordRef(address).store(value, std::memory_order_relaxed);
}

inline void FenceAcquire() { std::atomic_thread_fence(std::memory_order_acquire); }
inline void FenceRelease() { std::atomic_thread_fence(std::memory_order_release); }

inline int __popcll(unsigned long long x) { return std::popcount(x); }

// 1-based index of the lowest set bit, 0 for 0.
inline int __ffsll(long long x) {
  return x == 0 ? 0 : std::countr_zero(static_cast<unsigned long long>(x)) + 1;
}

// High word of the 128-bit product, from the products of 32-bit halves:
// host compilers share no 128-bit integer type.
inline unsigned long long __umul64hi(unsigned long long a, unsigned long long b) {
  const unsigned long long a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
  const unsigned long long b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
  const unsigned long long high_low = a_high * b_low;
  // At most 2 (2^32 - 1) + (2^32 - 1)^2 = 2^64 - 1: nothing carries out.
  const unsigned long long middle =
      (a_low * b_low >> 32) + (high_low & 0xFFFFFFFFu) + a_low * b_high;
  return a_high * b_high + (high_low >> 32) + (middle >> 32);
}

template <class T>
inline T __ldg(const T* address) {
  return *address;
}

// A load that bypasses the GPU's incoherent L1 cache: for data other blocks
// write while the kernel runs.
template <class T>
inline T __ldcg(const T* address) {
  return *address;
}

// A worker has no other warp to hide a load's wait behind: loads known
// ahead are worth asking for.
inline constexpr bool kPrefetchPays = true;

// Asks for the cache lines of [address, address + bytes) to be loaded ahead
// of their use. A worker runs a GPU thread's grid-stride items back to back,
// each far from the last in memory, with no other warp to hide the wait.
inline void PrefetchForRead(const void* address, unsigned bytes) {
  const char* first = static_cast<const char*>(address);
  const auto prefetch = [](const char* line) {
#if defined(_MSC_VER)
    _mm_prefetch(line, _MM_HINT_T0);
#else
    __builtin_prefetch(line);
#endif
  };
  for (unsigned offset = 0; offset < bytes; offset += 64) prefetch(first + offset);
  prefetch(first + bytes - 1);
}

// Asks for the cache line of `address` to be loaded ahead, ready to be
// written: a compare-and-swap on it then waits for nothing.
inline void PrefetchForWrite(const void* address) {
#if defined(_MSC_VER)
  _m_prefetchw(address);
#else
  __builtin_prefetch(address, 1);
#endif
}

// Vector type of the 16-byte read-only loads.
struct alignas(16) ulonglong2 {
  unsigned long long x, y;
};
