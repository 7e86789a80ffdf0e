/*
 * Tests device error reporting and the life of a conveyor pool: its size, the memory reserve rule,
 * the order of allocations, ownership, and the clearing and reading of its counters. The standin
 * calls set the free memory the pool code sees, make the nth call of a chosen kind fail and count
 * live allocations, so each failure can be provoked at an exact step. Error texts name the step
 * that failed, which lets the tests tell from the message how far the code got.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host_test_support.h"
#include "launch/device_error.h"
#include "launch/read_counter.h"

namespace {

using host_test::DeviceMessage;
using host_test::ErrorOf;
using standin::Call;

constexpr std::size_t kGiB = 1ull << 30;

// Caps small enough to keep the pool at 8 * (28 * 1000 + 14 * 65536 + 1000) = 7572032 bytes,
// against almost 2 GB with the default options.
ConveyorOptions SmallOptions() {
  ConveyorOptions options;
  options.frontier_cap = 1000;
  options.desc_cap = 1000;
  return options;
}

TEST(DeviceError, StepAndRuntimeString) {
  EXPECT_NO_THROW(CheckDevice(gpu::kSuccess, "copy ull"));
  EXPECT_EQ(ErrorOf([] { CheckDevice(standin::kErrorLaunchFailure, "sync conveyor d2"); }),
            "sync conveyor d2: unspecified launch failure");
}

TEST(ConveyorPool, PoolBytes) {
  EXPECT_EQ(ConveyorPoolBytes(ConveyorOptions{}), 1953497088u);
  EXPECT_EQ(ConveyorPoolBytes(SmallOptions()), 8u * (28 * 1000 + 14 * 65536 + 1000));
  ConveyorOptions widest;
  widest.frontier_cap = widest.desc_cap = 0xFFFFFFFFu;
  // The ull suffix makes the expected value 64 bits wide; 28 * 0xFFFFFFFF in 32 bits would wrap,
  // which is the very mistake this row looks for.
  EXPECT_EQ(ConveyorPoolBytes(widest), 8u * (28 * 0xFFFFFFFFull + 14 * 65536 + 0xFFFFFFFFull));
}

// 3 GiB free less the 2 GiB reserve leaves 1073741824 bytes, short of the request. That request is
// 800 bytes above what ConveyorPoolBytes gives for the same options.
TEST(ConveyorPool, ReserveRuleRejectsWithThreeGiBFree) {
  standin::FaultScope faults;
  standin::SetMemoryInfo(3 * kGiB, 16 * kGiB);
  EXPECT_EQ(ErrorOf([] { AllocateConveyorPool(ConveyorOptions{}); }),
            "conveyor pool request exceeds VRAM reserve: request=1953497888 free=3221225472 "
            "reserve=2147483648; lower --frontier-cap or --desc-cap");
}

TEST(ConveyorPool, ReserveRuleBoundary) {
  standin::FaultScope faults;
  const std::size_t request = 1953497888;
  // One byte short of reserve plus request is refused, and the exact sum, 4100981536 bytes, is
  // accepted.
  standin::SetMemoryInfo(2 * kGiB + request - 1, 16 * kGiB);
  EXPECT_NE(ErrorOf([] { AllocateConveyorPool(ConveyorOptions{}); }).find("request=1953497888"),
            std::string::npos);
  standin::SetMemoryInfo(2 * kGiB + request, 16 * kGiB);
  ConveyorPool pool = AllocateConveyorPool(ConveyorOptions{});
  FreeConveyorPool(pool);
}

// With 2 GiB or less free the rule is skipped and the allocations decide.
TEST(ConveyorPool, NoReserveRuleAtTwoGiBOrLess) {
  standin::FaultScope faults;
  for (const std::size_t free : {2 * kGiB, std::size_t{0}}) {
    standin::SetMemoryInfo(free, 16 * kGiB);
    ConveyorPool pool = AllocateConveyorPool(ConveyorOptions{});
    EXPECT_NE(pool.odd_b.data(), nullptr);
    FreeConveyorPool(pool);
  }
  // Free memory still reads 0 from the last round of the loop, so the refusal comes from the
  // allocation itself and not from the reserve rule. The count starts at the injection: the pools
  // allocated above do not use it up.
  standin::InjectFault(Call::Malloc, 2, standin::kErrorMemoryAllocation);
  EXPECT_EQ(ErrorOf([] { AllocateConveyorPool(ConveyorOptions{}); }), "alloc odd a: out of memory");
}

// The rows follow the order in which the pool is built, and nth is counted per kind of call, so
// the first Malloc is d2 even though a managed allocation precedes it. Reordering the allocations
// means renumbering the rows.
TEST(ConveyorPool, AllocationFailureMessages) {
  const std::vector<host_test::FailedStep> cases = {
      {Call::MemGetInfo, 1, "query conveyor memory"},
      {Call::MallocManaged, 1, "alloc managed out"},
      {Call::Malloc, 1, "alloc d2"},
      {Call::Malloc, 2, "alloc odd a"},
      {Call::Malloc, 3, "alloc odd b"},
      {Call::Malloc, 4, "alloc descriptors"},
      {Call::Malloc, 5, "alloc status hist"},
      {Call::Malloc, 6, "alloc total"},
      {Call::Malloc, 7, "alloc terminal"},
      {Call::Malloc, 8, "alloc intermediate"},
      {Call::Malloc, 9, "alloc parent terminal"},
  };
  for (const host_test::FailedStep& c : cases) {
    standin::FaultScope faults;
    const std::size_t live = standin::LiveAllocations();
    standin::InjectFault(c.call, c.nth, standin::kErrorNoDevice);
    EXPECT_EQ(ErrorOf([] { AllocateConveyorPool(SmallOptions()); }),
              DeviceMessage(c.step, standin::kErrorNoDevice));
    EXPECT_EQ(standin::LiveAllocations(), live) << c.step << ": the buffers before it leak";
  }
}

TEST(ConveyorPool, OwnsItsBuffersThroughMovesUntilDestroyed) {
  standin::FaultScope faults;
  const std::size_t live = standin::LiveAllocations();
  {
    ConveyorPool pool = AllocateConveyorPool(SmallOptions());
    // One managed block and nine device buffers.
    EXPECT_EQ(standin::LiveAllocations(), live + 10);
    ConveyorPool moved = std::move(pool);
    EXPECT_EQ(pool.odd_a.data(), nullptr);
    EXPECT_NE(moved.odd_a.data(), nullptr);
    // The right side is built before the assignment, so twenty buffers are live for a moment. The
    // count returns to ten only if the old ones are released.
    moved = AllocateConveyorPool(SmallOptions());  // the first pool is released here
    EXPECT_EQ(standin::LiveAllocations(), live + 10);
  }
  // Both pool objects are gone by now; the moved-from one held null pointers and had nothing to
  // free.
  EXPECT_EQ(standin::LiveAllocations(), live);
}

TEST(ConveyorPool, AllocatesEveryBufferAndFreesToNull) {
  standin::FaultScope faults;
  ConveyorPool pool = AllocateConveyorPool(SmallOptions());
  for (const void* p :
       {static_cast<const void*>(pool.managed_out.data()), static_cast<const void*>(pool.d2.data()),
        static_cast<const void*>(pool.odd_a.data()), static_cast<const void*>(pool.odd_b.data()),
        static_cast<const void*>(pool.descriptors.data()),
        static_cast<const void*>(pool.status_hist.data()),
        static_cast<const void*>(pool.total.data()), static_cast<const void*>(pool.terminal.data()),
        static_cast<const void*>(pool.intermediate.data()),
        static_cast<const void*>(pool.parent_terminal.data())}) {
    EXPECT_NE(p, nullptr);
  }
  pool.managed_out.data()[31] = 7;  // the host writes the managed block directly
  FreeConveyorPool(pool);
  EXPECT_EQ(pool.managed_out.data(), nullptr);
  EXPECT_EQ(pool.odd_b.data(), nullptr);
  EXPECT_EQ(pool.parent_terminal.data(), nullptr);
}

class PoolCounters : public host_test::PoolTest {
 protected:
  // The order is that of the clearing steps, which ClearStopsAtTheFirstFailure relies on when it
  // pairs index i with steps[i].
  std::vector<unsigned long long*> Counters() const {
    return {pool_.total.data(), pool_.terminal.data(), pool_.intermediate.data(),
            pool_.parent_terminal.data()};
  }
};

TEST_F(PoolCounters, ClearLeavesAllFourReadingZero) {
  for (unsigned long long* counter : Counters()) {
    // Filling every byte with the same nonzero pattern shows that the read brings back all eight
    // bytes and that the later zero comes from the clear.
    ASSERT_EQ(gpu::Memset(counter, 0xAB, sizeof *counter), gpu::kSuccess);
    EXPECT_EQ(ReadCounter(counter), 0xABABABABABABABABull);
  }
  ClearConveyorCounters(pool_);
  for (unsigned long long* counter : Counters()) EXPECT_EQ(ReadCounter(counter), 0u);
}

TEST_F(PoolCounters, ClearStopsAtTheFirstFailure) {
  const std::vector<std::string> steps = {"clear conveyor total", "clear conveyor terminal",
                                          "clear conveyor intermediate",
                                          "clear conveyor parent terminal"};
  for (int nth = 1; nth <= 4; ++nth) {
    for (unsigned long long* counter : Counters()) {
      // Refilled in each round, since the round before has zeroed some of the counters. This has
      // to come before the fault is injected, because the fill goes through Memset too and would
      // meet the fault itself.
      ASSERT_EQ(gpu::Memset(counter, 1, sizeof *counter), gpu::kSuccess);
    }
    standin::InjectFault(Call::Memset, nth, standin::kErrorLaunchFailure);
    EXPECT_EQ(ErrorOf([this] { ClearConveyorCounters(pool_); }),
              DeviceMessage(steps[nth - 1], standin::kErrorLaunchFailure));
    // Counters before the failed one were cleared, the rest left alone.
    for (int i = 0; i < 4; ++i) {
      // Compares two truth values. With nth = 3, counters 0 and 1 must read zero, while 2 and 3
      // must still hold the fill.
      EXPECT_EQ(ReadCounter(Counters()[i]) == 0, i < nth - 1) << steps[i];
    }
  }
}

TEST_F(PoolCounters, ReadFailureIsCopyUll) {
  standin::InjectFault(Call::CopyToHost, 1, standin::kErrorInvalidValue);
  EXPECT_EQ(ErrorOf([this] { ReadCounter(pool_.total.data()); }),
            DeviceMessage("copy ull", standin::kErrorInvalidValue));
}

}  // namespace
