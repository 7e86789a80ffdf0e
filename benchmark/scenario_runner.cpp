/*
 * Takes one corpus row through its first three plies and hands the ply-3 frontier to RunWaves. The
 * root kernel fills d2, and the side expansion reads d2 and fills odd_a. Both report their row
 * counts in words of managed_out, which the host reads after a device synchronise and checks
 * against the capacity before the rows are used.
 */
#include "benchmark/scenario_runner.h"

#include <cstring>
#include <stdexcept>

#include "benchmark/wave_loop.h"
#include "chess/fen.h"
#include "kernels/layout/counter_layout.h"
#include "launch/conveyor_launch.h"
#include "launch/device_error.h"

Position ScenarioRoot(const CorpusEntry& entry) {
  return Position{BoardFromFen(entry.fen), RootEnPassantMask(entry.fen), RootStatusByte(entry)};
}

void RunScenario(const ConveyorOptions& options, const CorpusEntry& entry, const ConveyorPool& pool,
                 std::ostream& output) {
  const Position root = ScenarioRoot(entry);
  // Two plies down the root's side is to move again, so d2 is expanded with root_white; at ply 3
  // it is the other side's turn, hence the negation below.
  const bool root_white = (root.status & status_bits::kWhiteToMove) != 0;
  const ScenarioContext scenario{options, entry,       pool,
                                 output,  !root_white, ConveyorPoolBytes(options)};

  // Root: every position two plies down, into d2; the count lands in word 1.
  std::memset(pool.managed_out.data(), 0, sizeof(ConveyorCounters));
  // The pool is shared by the scenarios of a run, so what an earlier one left here has to go
  // first.
  CheckDevice(gpu::Memset(pool.status_hist.data(), 0, sizeof(StatusHistogram)),
              "clear conveyor hist");
  LaunchFusedRoot(root, pool.d2.data(), options.d2_capacity, pool.managed_out.data());
  // Launches run asynchronously; the count word is final only after this.
  CheckDevice(gpu::DeviceSynchronize(), "sync conveyor d2");
  const auto d2_rows = static_cast<std::uint32_t>(pool.managed_out.data()[kConveyorD2CountWord]);
  // Must come before the expansion, which is told to read d2_rows rows. The start position needs
  // 400 of the 65536.
  if (d2_rows > options.d2_capacity) throw std::runtime_error("d2 capacity exceeded");

  // Side expansion: the ply-3 frontier into odd_a, counted in word 2.
  unsigned long long* d3_count = pool.managed_out.data() + kConveyorD3CountWord;
  CheckDevice(gpu::Memset(d3_count, 0, sizeof *d3_count), "clear conveyor d3 count");
  LaunchExpandSide(FrontierInput(pool.d2.data(), d2_rows, root_white), pool.odd_a.data(),
                   options.frontier_cap, d3_count);
  CheckDevice(gpu::DeviceSynchronize(), "sync conveyor d3");
  const std::uint64_t rows = *d3_count;
  if (rows > options.frontier_cap) throw std::runtime_error("d3 frontier capacity exceeded");

  if (entry.expected_d3 != 0 && rows != entry.expected_d3) {
    ResultRow row = scenario.Row();
    row.to_depth = 3;
    row.input_rows = d2_rows;
    // The ply-3 count goes into the even column, so projected_bf shows it per d2 row.
    row.next_even_rows = rows;
    row.stop_reason = "d3_mismatch";
    WriteResultRow(output, row);
    return;
  }
  RunWaves(scenario, rows);
}
