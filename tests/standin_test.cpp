// The CPU stand-in behaves as the kernels and the host rely on: every index
// of a grid runs exactly once with its own coordinates, atomics are atomic
// across workers, the block barrier really waits, hinted writes find their
// pages resident, refused configurations are reported, and injected faults
// fail exactly the chosen calls.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/cpu/fault_injection.h"
#include "device/cpu/standin_launch.h"
#include "device/facilities.h"
#include "device/runtime.h"

namespace {

constexpr unsigned kBlock = 256;
constexpr unsigned kMaxBlocks = 4096;

gpu::Dim3 GridFor(unsigned n) {
  const unsigned blocks = n == 0 ? 1 : (n + kBlock - 1) / kBlock;
  return {blocks < kMaxBlocks ? blocks : kMaxBlocks};
}

__global__ void CoverKernel(unsigned n, unsigned long long* hits) {
  const unsigned stride = gridDim.x * blockDim.x;
  for (unsigned i = blockIdx.x * blockDim.x + threadIdx.x; i < n; i += stride)
    atomicAdd(&hits[i], 1ull);
}

class LaunchCoverage : public testing::TestWithParam<unsigned> {};

TEST_P(LaunchCoverage, EveryIndexRunsExactlyOnce) {
  const unsigned n = GetParam();
  std::vector<unsigned long long> hits(n + 1, 0);
  gpu::Launch(CoverKernel, GridFor(n), {kBlock}, n, hits.data());
  ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
  for (unsigned i = 0; i < n; ++i) ASSERT_EQ(hits[i], 1u) << "index " << i;
  EXPECT_EQ(hits[n], 0u);
}

// Edge sizes around a block and past the 4096 x 256 threads of a capped grid.
INSTANTIATE_TEST_SUITE_P(Sizes, LaunchCoverage,
                         testing::Values(0u, 1u, 255u, 256u, 257u, 12345u, 1048575u, 1048576u,
                                         1048577u, 3u * 1048576u + 77u));

__global__ void RecordCoordinates(unsigned* out) {
  const unsigned block = blockIdx.x + gridDim.x * (blockIdx.y + gridDim.y * blockIdx.z);
  const unsigned thread = threadIdx.x + blockDim.x * (threadIdx.y + blockDim.y * threadIdx.z);
  const unsigned linear = block * blockDim.x * blockDim.y * blockDim.z + thread;
  out[4 * linear + 0] = blockIdx.x | blockIdx.y << 8 | blockIdx.z << 16;
  out[4 * linear + 1] = threadIdx.x | threadIdx.y << 8 | threadIdx.z << 16;
  out[4 * linear + 2] = blockDim.x | blockDim.y << 8 | blockDim.z << 16;
  out[4 * linear + 3] = gridDim.x | gridDim.y << 8 | gridDim.z << 16;
}

TEST(StandinLaunch, EachThreadSeesItsOwnCoordinates) {
  const gpu::Dim3 grid{3, 2, 2}, block{4, 3, 2};
  std::vector<unsigned> out(4 * 12 * 24, ~0u);
  gpu::Launch(RecordCoordinates, grid, block, out.data());
  unsigned linear = 0;
  for (unsigned bz = 0; bz < 2; ++bz)
    for (unsigned by = 0; by < 2; ++by)
      for (unsigned bx = 0; bx < 3; ++bx)
        for (unsigned tz = 0; tz < 2; ++tz)
          for (unsigned ty = 0; ty < 3; ++ty)
            for (unsigned tx = 0; tx < 4; ++tx, ++linear) {
              EXPECT_EQ(out[4 * linear + 0], bx | by << 8 | bz << 16);
              EXPECT_EQ(out[4 * linear + 1], tx | ty << 8 | tz << 16);
              EXPECT_EQ(out[4 * linear + 2], 4u | 3u << 8 | 2u << 16);
              EXPECT_EQ(out[4 * linear + 3], 3u | 2u << 8 | 2u << 16);
            }
}

// Every thread claims slots with the old value atomicAdd returns: the slots
// must come out as a permutation, and the counter as the exact total.
__global__ void ClaimSlots(unsigned per_thread, unsigned long long* counter,
                           unsigned long long* claimed) {
  for (unsigned r = 0; r < per_thread; ++r) atomicAdd(&claimed[atomicAdd(counter, 1ull)], 1ull);
}

TEST(StandinLaunch, AtomicsHoldUnderAllWorkers) {
  ASSERT_GE(standin::WorkerCount(), 1u);
  constexpr unsigned kPerThread = 8, kBlocks = 512;
  constexpr unsigned kTotal = kPerThread * kBlocks * kBlock;
  unsigned long long counter = 0;
  std::vector<unsigned long long> claimed(kTotal, 0);
  gpu::Launch(ClaimSlots, gpu::Dim3{kBlocks}, gpu::Dim3{kBlock}, kPerThread, &counter,
              claimed.data());
  EXPECT_EQ(counter, kTotal);
  for (unsigned i = 0; i < kTotal; ++i) ASSERT_EQ(claimed[i], 1u) << "slot " << i;
}

// Each thread claims indices below `capacity` from a counter every worker
// shares, counting each index it gets in `uses` and each claim that finds
// no room in `failed`.
__global__ void ClaimIndices(unsigned per_thread, unsigned long long capacity,
                             unsigned long long* counter, unsigned long long* uses,
                             unsigned long long* failed) {
  for (unsigned r = 0; r < per_thread; ++r) {
    const unsigned long long index = ClaimIndex(counter, capacity);
    atomicAdd(index < capacity ? &uses[index] : failed, 1ull);
  }
}

// Whatever the batches, an index comes once, below the counter; with room
// to spare no claim fails, and a level that runs out has used all but the
// batches' slack. Each capacity serves two launches on the same counter,
// cleared, the second with fewer claims; a block's claims are no multiple
// of a batch, so the first leaves indices in its batches, which would come
// out of the second at or past its counter.
TEST(StandinLaunch, ClaimedIndicesAreDistinctAndFailOnlyWhenFull) {
  constexpr unsigned kBlocks = 64, kThreads = 100;
  for (const unsigned long long capacity : {1ull << 20, 1ull << 14, 40ull}) {
    for (const unsigned per_thread : {3u, 1u}) {
      const unsigned long long claims = per_thread * kBlocks * kThreads;
      SCOPED_TRACE("capacity " + std::to_string(capacity) + ", claims " + std::to_string(claims));
      unsigned long long counter = 0, failed = 0;
      std::vector<unsigned long long> uses(capacity, 0);
      gpu::Launch(ClaimIndices, gpu::Dim3{kBlocks}, gpu::Dim3{kThreads}, per_thread, capacity,
                  &counter, uses.data(), &failed);
      ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
      unsigned long long used = 0;
      for (unsigned long long i = 0; i < capacity; ++i) {
        ASSERT_LE(uses[i], 1u) << "index " << i;
        if (uses[i] == 0) continue;
        ++used;
        ASSERT_LT(i, counter) << "index " << i;
      }
      EXPECT_EQ(used + failed, claims);
      if (capacity > claims) {
        EXPECT_EQ(failed, 0u);
      } else {
        EXPECT_GE(used, capacity - capacity / 64);
      }
    }
  }
}

// Each phase reads what other threads of the block wrote in the phase
// before; thread 0 runs first, so without a real barrier it would read
// its neighbours' slots before they are written. Many blocks at once also
// show that shared memory is per block.
__global__ void RotateThroughShared(unsigned rounds, unsigned* out) {
  __shared__ unsigned values[kBlock];
  const unsigned t = threadIdx.x;
  unsigned mine = blockIdx.x * 1000 + t;
  for (unsigned r = 0; r < rounds; ++r) {
    values[t] = mine;
    __syncthreads();
    mine = values[(t + 1) % blockDim.x];
    __syncthreads();
  }
  out[blockIdx.x * blockDim.x + t] = mine;
}

TEST(StandinLaunch, BlockBarrierMakesThreadsWait) {
  constexpr unsigned kBlocks = 8, kRounds = 5;
  std::vector<unsigned> out(kBlocks * kBlock, 0);
  gpu::Launch(RotateThroughShared, gpu::Dim3{kBlocks}, gpu::Dim3{kBlock}, kRounds, out.data());
  ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
  for (unsigned b = 0; b < kBlocks; ++b)
    for (unsigned t = 0; t < kBlock; ++t)
      ASSERT_EQ(out[b * kBlock + t], b * 1000 + (t + kRounds) % kBlock) << b << ":" << t;
}

// Threads that return early count as arrived; one thread does the serial
// phase, as the root kernel's collect and scan phases do.
__global__ void SerialPhaseThenParallel(unsigned active, unsigned* out) {
  __shared__ unsigned prefix[kBlock + 1];
  const unsigned t = threadIdx.x;
  if (t == 0) {
    prefix[0] = 0;
    for (unsigned i = 0; i < blockDim.x; ++i) prefix[i + 1] = prefix[i] + i;
  }
  __syncthreads();
  if (t >= active) return;
  out[t] = prefix[t + 1];
}

TEST(StandinLaunch, SerialPhaseIsVisibleAfterBarrier) {
  std::vector<unsigned> out(kBlock, ~0u);
  gpu::Launch(SerialPhaseThenParallel, gpu::Dim3{1}, gpu::Dim3{kBlock}, 200u, out.data());
  for (unsigned t = 0; t < kBlock; ++t) EXPECT_EQ(out[t], t < 200 ? t * (t + 1) / 2 : ~0u) << t;
}

// Windows has no hint that faults pages in ahead: the stand-in's is a no-op
// there.
#if !defined(_WIN32)

// Pages of the block that are resident, and all its pages.
std::pair<std::size_t, std::size_t> ResidentPages(const void* pointer, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(pointer) & ~(page - 1);
  const std::size_t length = reinterpret_cast<std::uintptr_t>(pointer) + bytes - begin;
  std::vector<unsigned char> flags((length + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(begin), length, flags.data()) != 0) return {0, flags.size()};
  std::size_t resident = 0;
  for (unsigned char f : flags) resident += f & 1;
  return {resident, flags.size()};
}

bool SystemFaultsPagesInAhead() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool works = probe != MAP_FAILED && madvise(probe, page, MADV_POPULATE_WRITE) == 0;
  if (probe != MAP_FAILED) munmap(probe, page);
  return works;
}

// The kernel writes none of the hinted block, so only the worker that the
// hint sets apart can have made its pages resident; the blocks still all run.
TEST(StandinLaunch, HintedWritesAreFaultedInWhileTheGridRuns) {
  if (!SystemFaultsPagesInAhead()) GTEST_SKIP() << "this system cannot fault pages in ahead";
  ASSERT_EQ(gpu::SetWorkerThreads(2), gpu::kSuccess);
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  void* block = nullptr;
  ASSERT_EQ(gpu::Malloc(&block, kBytes), gpu::kSuccess);
  const auto [untouched, pages] = ResidentPages(block, kBytes);
  ASSERT_LT(untouched, pages / 2) << "a new block starts untouched";

  constexpr unsigned n = 64 * kBlock;
  std::vector<unsigned long long> hits(n, 0);
  ASSERT_EQ(gpu::AdviseNextLaunchWrites(block, kBytes), gpu::kSuccess);
  gpu::Launch(CoverKernel, GridFor(n), {kBlock}, n, hits.data());
  ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
  EXPECT_EQ(ResidentPages(block, kBytes).first, pages);
  for (unsigned i = 0; i < n; ++i) ASSERT_EQ(hits[i], 1u) << "index " << i;
  ASSERT_EQ(gpu::Free(block), gpu::kSuccess);
}

#endif

TEST(StandinLaunch, RefusedConfigurationIsReportedAndSkipped) {
  standin::FaultScope scope;
  std::vector<unsigned long long> hits(2048, 0);
  gpu::Launch(CoverKernel, gpu::Dim3{1}, gpu::Dim3{1025}, 1025u, hits.data());
  EXPECT_EQ(gpu::GetLastError(), standin::kErrorInvalidConfiguration);
  EXPECT_EQ(gpu::GetLastError(), gpu::kSuccess) << "the query clears the error";
  EXPECT_EQ(hits[0], 0u) << "a refused launch must not run";
  EXPECT_STREQ(gpu::ErrorString(standin::kErrorInvalidConfiguration),
               "invalid configuration argument");
}

TEST(StandinFaults, ChosenCallsFailAndOthersRun) {
  standin::FaultScope scope;
  standin::InjectFault(standin::Call::Malloc, 2, standin::kErrorMemoryAllocation, 2);
  void* p[4] = {};
  EXPECT_EQ(gpu::Malloc(&p[0], 64), gpu::kSuccess);
  EXPECT_EQ(gpu::Malloc(&p[1], 64), standin::kErrorMemoryAllocation);
  EXPECT_EQ(gpu::Malloc(&p[2], 64), standin::kErrorMemoryAllocation);
  EXPECT_EQ(gpu::Malloc(&p[3], 64), gpu::kSuccess);
  EXPECT_EQ(gpu::MallocManaged(&p[1], 64), gpu::kSuccess) << "managed is counted apart";
  for (void* q : p) gpu::Free(q);
}

TEST(StandinFaults, InjectedLaunchFailureSurfacesAsLastError) {
  standin::FaultScope scope;
  standin::InjectFault(standin::Call::Launch, 1, standin::kErrorLaunchFailure);
  std::vector<unsigned long long> hits(1, 0);
  gpu::Launch(CoverKernel, gpu::Dim3{1}, gpu::Dim3{kBlock}, 1u, hits.data());
  EXPECT_EQ(gpu::GetLastError(), standin::kErrorLaunchFailure);
  EXPECT_EQ(hits[0], 0u);
}

TEST(StandinFaults, MemoryFiguresCanBeSet) {
  standin::FaultScope scope;
  std::size_t free_bytes = 0, total_bytes = 0;
  ASSERT_EQ(gpu::MemGetInfo(&free_bytes, &total_bytes), gpu::kSuccess);
  EXPECT_GT(free_bytes, 0u);
  EXPECT_LE(free_bytes, total_bytes);
  standin::SetMemoryInfo(3ull << 30, 8ull << 30);
  ASSERT_EQ(gpu::MemGetInfo(&free_bytes, &total_bytes), gpu::kSuccess);
  EXPECT_EQ(free_bytes, 3ull << 30);
  EXPECT_EQ(total_bytes, 8ull << 30);
}

// The high word of a 64 x 64-bit product, which the kernels sum path
// counts past 2^64 with.
TEST(StandinFacilities, HighWordOfTheProduct) {
  struct Case {
    unsigned long long a, b, high;
  };
  const Case cases[] = {
      {0, ~0ULL, 0},
      {~0ULL, 1, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 0},
      {1ULL << 32, 1ULL << 32, 1},
      {1ULL << 63, 2, 1},
      {~0ULL, ~0ULL, ~0ULL - 1},
      {0x123456789ABCDEF0, 0xFEDCBA9876543210, 0x121FA00AD77D7422},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(__umul64hi(c.a, c.b), c.high) << c.a << " * " << c.b;
    EXPECT_EQ(__umul64hi(c.b, c.a), c.high) << c.b << " * " << c.a;
  }
}

TEST(StandinRuntime, FillsAndCopiesRoundTrip) {
  void* device = nullptr;
  ASSERT_EQ(gpu::Malloc(&device, 16), gpu::kSuccess);
  ASSERT_EQ(gpu::Memset(device, 0xab, 16), gpu::kSuccess);
  unsigned char back[16] = {};
  ASSERT_EQ(gpu::CopyToHost(back, device, 16), gpu::kSuccess);
  for (unsigned char b : back) EXPECT_EQ(b, 0xab);
  const unsigned long long value = 0x0123456789abcdefull;
  ASSERT_EQ(gpu::CopyToDevice(device, &value, 8), gpu::kSuccess);
  unsigned long long read = 0;
  ASSERT_EQ(gpu::CopyToHost(&read, device, 8), gpu::kSuccess);
  EXPECT_EQ(read, value);
  gpu::Free(device);
}

// As with the CUDA runtime, nothing to copy or fill is no error even where
// the empty buffer has no address (an empty std::vector's data()).
TEST(StandinRuntime, EmptyCopiesAndFillsSucceedWithoutBuffers) {
  EXPECT_EQ(gpu::CopyToHost(nullptr, nullptr, 0), gpu::kSuccess);
  EXPECT_EQ(gpu::CopyToDevice(nullptr, nullptr, 0), gpu::kSuccess);
  EXPECT_EQ(gpu::Memset(nullptr, 0, 0), gpu::kSuccess);
  EXPECT_EQ(gpu::CopyToHost(nullptr, nullptr, 8), standin::kErrorInvalidValue);
}

TEST(StandinRuntime, EventsMeasureWallTime) {
  gpu::Event *start = nullptr, *stop = nullptr;
  ASSERT_EQ(gpu::EventCreate(&start), gpu::kSuccess);
  ASSERT_EQ(gpu::EventCreate(&stop), gpu::kSuccess);
  float ms = -1;
  EXPECT_NE(gpu::EventElapsedMs(&ms, start, stop), gpu::kSuccess) << "unrecorded events";
  ASSERT_EQ(gpu::EventRecord(start), gpu::kSuccess);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(gpu::EventRecord(stop), gpu::kSuccess);
  ASSERT_EQ(gpu::EventSynchronize(stop), gpu::kSuccess);
  ASSERT_EQ(gpu::EventElapsedMs(&ms, start, stop), gpu::kSuccess);
  EXPECT_GE(ms, 19.0f);
  EXPECT_EQ(gpu::EventDestroy(start), gpu::kSuccess);
  EXPECT_EQ(gpu::EventDestroy(stop), gpu::kSuccess);
}

}  // namespace
