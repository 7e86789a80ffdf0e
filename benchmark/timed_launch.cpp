/*
 * Times the five kernel operations of a wave and reads back what they counted. Each operation
 * hands TimeRepetitions a lambda that clears its counters and launches once; the span between two
 * device events is averaged over the repetitions. The counters are read after that call has
 * synchronised and hold the last repetition's result. TimeEmitDescriptors leaves its output in
 * pool.descriptors, where TimeCountDescReplies and TimeAdvanceDescriptors pick it up, so it has to
 * run before them on the same input.
 */
#include "benchmark/timed_launch.h"

#include <algorithm>
#include <functional>

#include "launch/device_error.h"
#include "launch/read_counter.h"

namespace {

// An event that lives for one timed call. Destroy() reports failures; an
// event still held when an exception unwinds is released quietly, also one
// whose reported destroy failed.
class TimingEvent {
 public:
  // When creating the second event throws, the first one's destructor still releases it.
  explicit TimingEvent(const char* create_step) {
    CheckDevice(gpu::EventCreate(&event_), create_step);
  }
  ~TimingEvent() {
    // A destructor that runs during unwinding must not throw, so the result is dropped.
    if (event_ != nullptr) static_cast<void>(gpu::EventDestroy(event_));
  }
  // A copy would destroy the same event twice.
  TimingEvent(const TimingEvent&) = delete;
  TimingEvent& operator=(const TimingEvent&) = delete;

  gpu::Event* get() const { return event_; }
  void Destroy(const char* step) {
    const gpu::Error error = gpu::EventDestroy(event_);
    // The pointer is cleared before CheckDevice can throw: after a success the destructor has
    // nothing to do, after a failure it tries once more.
    if (error == gpu::kSuccess) event_ = nullptr;
    CheckDevice(error, step);
  }

 private:
  gpu::Event* event_ = nullptr;
};

// The procedure shared by the five operations: `repetition` clears what the
// kernel accumulates into and launches it once.
double TimeRepetitions(std::uint32_t reps, const std::function<void()>& repetition) {
  TimingEvent start("create conveyor start event");
  TimingEvent stop("create conveyor stop event");
  // Both events exist by now, so creating them stays out of the measured span. The clears inside
  // the repetitions are part of it.
  CheckDevice(gpu::EventRecord(start.get()), "record conveyor start");
  for (std::uint32_t i = 0; i < reps; ++i) repetition();
  CheckDevice(gpu::EventRecord(stop.get()), "record conveyor stop");
  CheckDevice(gpu::EventSynchronize(stop.get()), "sync conveyor stop");
  // Asked after the synchronise and before the time is used, so an error left by the launches ends
  // the call.
  CheckDevice(gpu::GetLastError(), "conveyor kernel");
  float elapsed_ms = 0;
  CheckDevice(gpu::EventElapsedMs(&elapsed_ms, start.get(), stop.get()), "conveyor elapsed");
  // Destroyed explicitly so that a failure is reported; the destructors would swallow it.
  start.Destroy("destroy conveyor start event");
  stop.Destroy("destroy conveyor stop event");
  return MicrosecondsPerRepetition(elapsed_ms, reps);
}

void ClearWord(unsigned long long* counter, const char* step) {
  CheckDevice(gpu::Memset(counter, 0, sizeof *counter), step);
}

}  // namespace

// 1.5 ms over 3 repetitions gives 500 microseconds. reps must not be 0, which Validate ensures for
// parsed options.
double MicrosecondsPerRepetition(float elapsed_ms, std::uint32_t reps) {
  return static_cast<double>(elapsed_ms) * 1000.0 / static_cast<double>(reps);
}

MoveCountResult TimeCountMoves(std::uint32_t reps, const ConveyorPool& pool,
                               const WaveInput& input) {
  const double us = TimeRepetitions(reps, [&] {
    // Without the clear inside the lambda the counts would add up: 20 moves over 3 repetitions
    // would read as 60.
    ClearConveyorCounters(pool);
    LaunchCountMoves(input, pool.Counters());
  });
  const std::uint64_t moves = ReadCounter(pool.total.data());
  return {us, moves, ReadCounter(pool.terminal.data())};
}

EmitResult TimeEmitDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                               const ConveyorOptions& options, const WaveInput& input) {
  const double us = TimeRepetitions(reps, [&] {
    // This launch counts into total alone; the other three counters keep what an earlier operation
    // left.
    ClearWord(pool.total.data(), "clear conveyor desc count");
    LaunchEmitDescriptors(input, pool.descriptors.data(), options.desc_cap, pool.total.data());
  });
  // Returned as read; comparing it with desc_cap is left to the caller.
  return {us, ReadCounter(pool.total.data())};
}

ReplyCountResult TimeCountDescReplies(std::uint32_t reps, const ConveyorPool& pool,
                                      const WaveInput& input) {
  const double us = TimeRepetitions(reps, [&] {
    ClearConveyorCounters(pool);
    LaunchCountDescReplies(input, pool.descriptors.data(), pool.Counters());
  });
  const std::uint64_t replies = ReadCounter(pool.total.data());
  return {us, replies, ReadCounter(pool.terminal.data())};
}

AdvanceResult TimeAdvanceDescriptors(std::uint32_t reps, const ConveyorPool& pool,
                                     const ConveyorOptions& options, const WaveInput& input,
                                     RampBits* next, std::uint64_t replies) {
  const double us = TimeRepetitions(reps, [&] {
    ClearWord(pool.total.data(), "clear conveyor advance count");
    // The advice must not reach past the rows `next` can hold: 10000000 replies against the
    // default cap of 8388608 advise 8388608 rows. The explicit type is needed because the two
    // arguments differ in width.
    const std::uint64_t rows = std::min<std::uint64_t>(replies, options.frontier_cap);
    CheckDevice(gpu::AdviseNextLaunchWrites(next, rows * sizeof(RampBits)),
                "advise conveyor advance rows");
    LaunchAdvanceDescriptors(input, pool.descriptors.data(), next, options.frontier_cap,
                             pool.total.data());
  });
  return {us, ReadCounter(pool.total.data())};
}

TwoPlyCountResult TimeCountTwoPly(std::uint32_t reps, const ConveyorPool& pool,
                                  const WaveInput& input) {
  const double us = TimeRepetitions(reps, [&] {
    ClearConveyorCounters(pool);
    LaunchCountTwoPly(input, pool.Counters());
  });
  // Here total counts the second ply and intermediate the first: the start position alone would
  // give 20 children and 400 leaves.
  const std::uint64_t children = ReadCounter(pool.intermediate.data());
  const std::uint64_t leaves = ReadCounter(pool.total.data());
  const std::uint64_t rows_without_children = ReadCounter(pool.parent_terminal.data());
  return {us, children, leaves, rows_without_children, ReadCounter(pool.terminal.data())};
}
