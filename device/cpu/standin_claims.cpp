#include <algorithm>

#include "device/cpu/fiber_sanitizers.h"
#include "device/cpu/standin_facilities.h"
#include "device/cpu/standin_launch.h"

namespace standin {

namespace {

// Indices a worker has taken from a counter and not yet handed out.
struct Batch {
  const unsigned long long* counter = nullptr;
  unsigned long long launch = 0;
  unsigned long long next = 0, end = 0;
};

// A kernel claims from two counters at most (a level's rows and entries).
// A batch of an earlier launch is stale even where the counter's address
// is the same: the counter has been cleared since.
thread_local Batch batches[2];
thread_local unsigned replaced = 0;

constexpr unsigned long long kMaxBatch = 64;

// The batch of `counter` in this launch, or nullptr.
Batch* BatchOf(const unsigned long long* counter, unsigned long long launch) {
  for (Batch& b : batches)
    if (b.counter == counter && b.launch == launch) return &b;
  return nullptr;
}

}  // namespace

// The batches belong to the worker, not to the GPU thread it runs: for
// ThreadSanitizer, which sees each GPU thread as a thread of its own, they
// are scheduler state.
unsigned long long ClaimIndexInBatches(unsigned long long* counter, unsigned long long capacity) {
  const unsigned long long launch = current_thread.launch;
  Batch* batch;
  {
    const sanitizers::SchedulerCode scheduler;
    batch = BatchOf(counter, launch);
    if (batch != nullptr && batch->next < batch->end) return batch->next++;
  }
  // Every worker may hold a batch it will not use up: together they stay
  // within 1/64 of the capacity, so a level fills as it would otherwise.
  const unsigned long long size =
      std::clamp<unsigned long long>(capacity / (64ULL * WorkerCount()), 1, kMaxBatch);
  const unsigned long long first = atomicAdd(counter, size);
  if (size == 1 || first >= capacity) return first;
  const sanitizers::SchedulerCode scheduler;
  if (batch == nullptr) {
    batch = &batches[replaced];
    replaced = (replaced + 1) % 2;
  }
  *batch = {counter, launch, first + 1, std::min(first + size, capacity)};
  return first;
}

}  // namespace standin
