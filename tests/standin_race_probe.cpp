// Kernels whose two threads share a word of block memory, in the ways
// ThreadSanitizer must and must not call a data race; the TSan build runs
// each case as a test (tests/CMakeLists.txt): standin_race_probe <case>.
#include <cstdio>
#include <string_view>

#include "device/facilities.h"
#include "device/runtime.h"

namespace {

enum class Case { Sequential, WithinPhase, AcrossBarrier, OwnLocals };

// Sequential: thread 0 writes and thread 1 reads with no barrier in the
// kernel, so the threads run one after another on the worker's stack.
// WithinPhase: the same after a first barrier, with the threads on fibers.
// AcrossBarrier: a barrier between the write and the read, no race.
__global__ void ShareOneWord(Case which, unsigned* out) {
  __shared__ unsigned word;
  const unsigned t = threadIdx.x;
  if (which == Case::WithinPhase) __syncthreads();
  if (t == 0) word = 42;
  if (which == Case::AcrossBarrier) __syncthreads();
  if (t == 1) *out = word;
}

// Not inlined, so that the slots are memory TSan sees written.
VARNOCK_NOINLINE void FillSlots(unsigned* slots, unsigned first) {
  for (unsigned i = 0; i < 4; ++i) slots[i] = first + i;
}

// OwnLocals: each thread writes only its own stack slots, which the threads
// running in turn on the worker's stack share by address; no race.
__global__ void FillOwnSlots(unsigned* out) {
  unsigned slots[4];
  FillSlots(slots, 40 + threadIdx.x);
  if (threadIdx.x == 1) *out = slots[1];
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::pair<std::string_view, Case> kCases[] = {
      {"sequential", Case::Sequential},
      {"within-phase", Case::WithinPhase},
      {"across-barrier", Case::AcrossBarrier},
      {"own-locals", Case::OwnLocals},
  };
  const std::string_view name = argc == 2 ? argv[1] : "";
  for (const auto& [case_name, which] : kCases) {
    if (name != case_name) continue;
    unsigned out = 0;
    if (which == Case::OwnLocals) {
      gpu::Launch(FillOwnSlots, gpu::Dim3{1}, gpu::Dim3{2}, &out);
    } else {
      gpu::Launch(ShareOneWord, gpu::Dim3{1}, gpu::Dim3{2}, which, &out);
    }
    std::printf("thread 1 read %u\n", out);
    return gpu::GetLastError() == gpu::kSuccess ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: standin_race_probe sequential|within-phase|across-barrier|own-locals\n");
  return 2;
}
