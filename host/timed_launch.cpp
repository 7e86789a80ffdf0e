/*
 * Times the wave kernels by handing each one's clear-and-launch step to a shared loop between two
 * device events. The public operations differ in the kernel they pick, the counters they clear and
 * the buffers they pass. Because the clearing happens inside the loop, its cost is part of the
 * reported mean, and the counters afterwards hold the last repetition's result, not a sum. Callers
 * read them before the next operation clears them again.
 */
#include "host/timed_launch.h"

#include <algorithm>
#include <functional>

#include "host/device_error.h"

namespace {

constexpr unsigned kMaxWaveBlocks = 4096;

// An event that lives for one timed call. Destroy() reports failures; an
// event still held when an exception unwinds is released quietly, also one
// whose reported destroy failed.
class TimingEvent {
 public:
  explicit TimingEvent(const char* create_step) {
    CheckDevice(gpu::EventCreate(&event_), create_step);
  }
  ~TimingEvent() {
    // The status is dropped because a destructor that throws during unwinding would end the
    // program.
    if (event_ != nullptr) static_cast<void>(gpu::EventDestroy(event_));
  }
  // A copy would hold the same event and destroy it a second time.
  TimingEvent(const TimingEvent&) = delete;
  TimingEvent& operator=(const TimingEvent&) = delete;

  gpu::Event* get() const { return event_; }
  void Destroy(const char* step) {
    const gpu::Error error = gpu::EventDestroy(event_);
    // Cleared before the check can throw, so the destructor skips an event that is already gone
    // but retries one whose destroy failed.
    if (error == gpu::kSuccess) event_ = nullptr;
    CheckDevice(error, step);
  }

 private:
  gpu::Event* event_ = nullptr;
};

// The procedure shared by the five operations: `repetition` clears what the
// kernel accumulates into and launches it once.
double TimeRepetitions(std::uint32_t reps, const std::function<void()>& repetition) {
  // `reps` must be at least 1, since the mean divides by it.
  TimingEvent start("create conveyor start event");
  TimingEvent stop("create conveyor stop event");
  CheckDevice(gpu::EventRecord(start.get()), "record conveyor start");
  for (std::uint32_t i = 0; i < reps; ++i) repetition();
  CheckDevice(gpu::EventRecord(stop.get()), "record conveyor stop");
  // The launches are asynchronous, so the elapsed time can be read only once the stop event has
  // completed.
  CheckDevice(gpu::EventSynchronize(stop.get()), "sync conveyor stop");
  // The launches inside the loop return no checked status; an error from any of them surfaces
  // here, before a time is reported.
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  float elapsed_ms = 0;
  CheckDevice(gpu::EventElapsedMs(&elapsed_ms, start.get(), stop.get()), "conveyor elapsed");
  // Destroyed explicitly on the normal path so that a failure throws instead of being swallowed by
  // the destructor.
  start.Destroy("destroy conveyor start event");
  stop.Destroy("destroy conveyor stop event");
  return MicrosecondsPerRepetition(elapsed_ms, reps);
}

gpu::Dim3 Grid(const WaveLaunch& launch) { return {launch.grid, 1, 1}; }
constexpr gpu::Dim3 kBlock{kConveyorBlockThreads, 1, 1};

void ClearWord(unsigned long long* counter, const char* step) {
  CheckDevice(gpu::Memset(counter, 0, sizeof *counter), step);
}

}  // namespace

unsigned LaunchGrid(std::uint64_t n) {
  if (n == 0) return 1;
  // Rounds up: 256 items take 1 block and 257 take 2. The cap is reached at 4096 * 256 = 1,048,576
  // items.
  return static_cast<unsigned>(
      std::min<std::uint64_t>((n + kConveyorBlockThreads - 1) / kConveyorBlockThreads,
                              kMaxWaveBlocks));
}

double MicrosecondsPerRepetition(float elapsed_ms, std::uint32_t reps) {
  // For example, 2.5 ms over 10 repetitions is 250 microseconds each.
  return static_cast<double>(elapsed_ms) * 1000.0 / static_cast<double>(reps);
}

double TimeCountMoves(std::uint32_t reps, const ConveyorPool& pool, const ConveyorOptions&,
                      const WaveLaunch& launch) {
  return TimeRepetitions(reps, [&] {
    ClearConveyorCounters(pool);
    gpu::Launch(ConveyorCountMovesKernel, Grid(launch), kBlock, launch.input, launch.count,
                pool.total, pool.terminal);
  });
}

double TimeEmitDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                           const ConveyorOptions& options, const WaveLaunch& launch) {
  const auto kernel = launch.odd_white ? ConveyorEmitDescHiKernel : ConveyorEmitDescLoKernel;
  return TimeRepetitions(reps, [&] {
    // The emit kernel is handed `pool.total` as its only counter, so one word is enough to clear.
    ClearWord(pool.total, "clear conveyor desc count");
    gpu::Launch(kernel, Grid(launch), kBlock, launch.input, launch.count, pool.descriptors,
                options.desc_cap, pool.total);
  });
}

double TimeCountDescReplies(std::uint32_t reps, const ConveyorPool& pool,
                            const ConveyorOptions&, const WaveLaunch& launch) {
  return TimeRepetitions(reps, [&] {
    ClearConveyorCounters(pool);
    // `launch.count` is the number of descriptors here, while `launch.input` is still the odd
    // frontier they were emitted from.
    gpu::Launch(ConveyorCountDescRepliesKernel, Grid(launch), kBlock, launch.input,
                pool.descriptors, launch.count, pool.total, pool.terminal);
  });
}

// The descriptors' positions are one ply below the odd rows, so the side to
// move is the other one: Lo when the odd rows have white to move.
double TimeAdvanceDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                              const ConveyorOptions& options, const WaveLaunch& launch) {
  const auto kernel =
      launch.odd_white ? ConveyorAdvanceDescLoKernel : ConveyorAdvanceDescHiKernel;
  return TimeRepetitions(reps, [&] {
    // The wave loop compares this total with the replies counted earlier, so it must cover one
    // repetition only.
    ClearWord(pool.total, "clear conveyor advance count");
    gpu::Launch(kernel, Grid(launch), kBlock, launch.input, pool.descriptors, launch.count,
                launch.next, options.frontier_cap, pool.total);
  });
}

double TimeCountTwoPly(std::uint32_t reps, const ConveyorPool& pool, const ConveyorOptions&,
                       const WaveLaunch& launch) {
  // Chosen by the side to move in the input rows, as for emitting: Hi when white moves, the
  // reverse of the advance step.
  const auto kernel =
      launch.odd_white ? ConveyorCountTwoPlyHiKernel : ConveyorCountTwoPlyLoKernel;
  return TimeRepetitions(reps, [&] {
    ClearConveyorCounters(pool);
    gpu::Launch(kernel, Grid(launch), kBlock, launch.input, launch.count, pool.intermediate,
                pool.total, pool.parent_terminal, pool.terminal);
  });
}
