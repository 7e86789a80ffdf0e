/*
 * Turns the option text into a printed divide. RunPerft has Prepare read the position and ready
 * the device, meets the other processes in StartTogether, and builds a counter from the smallest
 * budget in the team. It then counts the root moves directly, or lets CountInUnits share work
 * units out through a ledger that rank 0 holds. The divide is printed only after counting ends, so
 * a count that fails leaves `out` untouched.
 */
#include "perft/perft_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/uci_move.h"
#include "counting/merged_count.h"
#include "counting/subtree_count.h"
#include "device/runtime.h"
#include "launch/device_error.h"
#include "perft/divide_count.h"
#include "perft/unit_ledger.h"
#include "platform/process.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Nodes per second with a unit: 1.23 G.
std::string Rate(double nodes_per_second) {
  // Divides by 1000 until the value is below 1000 or the last unit is reached: 1234567890 takes
  // three divisions and gives "1.23 G". Callers append "nodes/s" directly, so the blank before the
  // unit is needed even when the unit is empty.
  const char* units[] = {"", "k", "M", "G", "T"};
  int unit = 0;
  for (; nodes_per_second >= 1000 && unit < 4; ++unit) nodes_per_second /= 1000;
  return Fixed(nodes_per_second, 2) + " " + units[unit];
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Redraws one line on a terminal, at most five times a second.
class ProgressLine {
 public:
  ProgressLine(std::ostream& log, bool enabled, Clock::time_point start)
      : log_(log), enabled_(enabled), start_(start) {}

  void Show(double share, PathCount nodes_so_far) {
    if (!enabled_ || Seconds(last_) < 0.2) return;
    last_ = Clock::now();
    const double elapsed = Seconds(start_);
    // Assumes the rest runs at the pace so far: 30 s for a share of 0.25 leaves 30 * 0.75 / 0.25 =
    // 90 s. A share of 0 would divide by zero and shows 0 instead.
    const double left = share > 0 ? elapsed * (1 - share) / share : 0;
    // The carriage return goes back to the start of the line, and the escape code at the end
    // erases what a longer earlier text left behind.
    log_ << "\r" << Fixed(100 * share, 1) << "% done, "
         << Rate(static_cast<double>(nodes_so_far) / elapsed) << "nodes/s, "
         << Fixed(elapsed, 1) << " s elapsed, about " << Fixed(left, 1) << " s left\x1b[K"
         << std::flush;
    shown_ = true;
  }

  void Clear() {
    // Without a line shown there is nothing to erase, and a log that is no terminal stays free of
    // escape codes.
    if (shown_) log_ << "\r\x1b[K" << std::flush;
  }

 private:
  std::ostream& log_;
  bool enabled_;
  Clock::time_point start_;
  Clock::time_point last_{};
  bool shown_ = false;
};

// One line per level that merging filled: the children merged into it, the
// distinct positions they made, and those told apart by root move.
void LogMergeTallies(std::ostream& log, const std::vector<MergeTally>& tallies) {
  // Index 0 is skipped, and index 1 is printed as ply 2.
  for (std::size_t level = 1; level < tallies.size(); ++level) {
    const MergeTally& tally = tallies[level];
    if (tally.passes == 0) continue;
    log << "ply " << level + 1 << ": children " << tally.children << ", positions "
        << tally.rows << ", with their root " << tally.entries << ", passes " << tally.passes
        << ", redone " << tally.retries << std::endl;
  }
}

}  // namespace

namespace {

// What a run needs once its input is read and the device is ready.
struct PreparedRun {
  Position root;
  // One ply below `root`; empty at depth 0 or when `root` has no legal move.
  std::vector<Position> children;
  // In bytes, and this process's own figure: RunPerft lowers it to the least in the team.
  std::uint64_t budget = 0;
};

// Reads the input and readies the device: every failure here is this
// process's own, and no other process is waited for.
PreparedRun Prepare(const PerftOptions& options, const WorkTeam& team) {
  PreparedRun run;
  const Position start = ReadPosition(options.fen);
  unsigned device = options.device.value_or(0);
  // Without --device, the processes of a node spread over its GPUs: with 4 of them, node rank 5
  // takes 5 % 4 = 1. The max keeps the modulo from dividing by zero when no device is reported.
  if (!options.device && team.Size() > 1) {
    unsigned devices = 0;
    CheckDevice(gpu::GetDeviceCount(&devices), "count devices");
    device = static_cast<unsigned>(team.NodeRank()) % std::max(1u, devices);
  }
  ReadyDevice(device, options.threads);
  run.budget = options.memory_mib ? *options.memory_mib << 20 : DefaultBudget();
  run.root = PlayMoves(start, options.moves);
  if (options.depth > 0) run.children = ConveyorChildren(run.root);
  return run;
}

// Counts the root moves' subtrees cut into work units that the processes of
// `team` share. Returns, on rank 0, the ledger that holds every unit's
// counts (resumed from the checkpoint, when there is one); null elsewhere.
std::unique_ptr<UnitLedger> CountInUnits(const PerftOptions& options, const PreparedRun& run,
                                         bool merged, PathCounter& counter, WorkTeam& team,
                                         std::ostream& log, ProgressLine& progress) {
  // The children already stand one ply down, so depth 6 leaves 5 plies below each. RunPerft calls
  // this only with children, which exist from depth 1 on, so the result is never negative.
  const int depth = options.depth - 1;
  std::unique_ptr<UnitLedger> ledger;
  if (team.Rank() == 0) {
    CountIdentity identity{options.fen, options.moves, options.depth, merged, {}};
    // One text per child, in the order of `run.children`. The ledger sizes its totals by this
    // list, and MakeDivide later receives those totals beside the same children, so the two orders
    // must stay equal.
    for (const Position& child : run.children)
      identity.root_moves.push_back(UciMoveText(run.root, child));
    ledger = std::make_unique<UnitLedger>(
        identity, options.units, options.checkpoint, [&](std::uint32_t requested) {
          // The ledger keeps the number the counter returns for a requested one, which need not be
          // the requested number itself.
          return counter.UnitCount(run.children.size(), depth, requested);
        });
    if (ledger->Resumed() != 0)
      log << "varnock-perft: resuming from " << *options.checkpoint << ": " << ledger->Resumed()
          << " of " << ledger->Units() << " work units already counted" << std::endl;
  }
  team.CountUnits(ledger.get(), [&](std::uint32_t units, WorkUnitSource& source,
                                    const std::function<void()>& poll) {
    // `poll` belongs to the team and runs at each progress report, before the line is redrawn, so
    // it depends on the counter reporting regularly.
    counter.CountUnits(run.children, depth, units, source, [&](double share, PathCount so_far) {
      poll();
      progress.Show(share, so_far);
    });
  });
  return ledger;
}

}  // namespace

void RunPerft(const PerftOptions& options, std::ostream& out, std::ostream& log,
              bool log_is_terminal, WorkTeam& team) {
  std::optional<PreparedRun> prepared;
  std::exception_ptr failure;
  try {
    prepared = Prepare(options, team);
  } catch (const std::exception&) {
    // Kept instead of thrown at once, so that this process still reaches StartTogether and hands
    // its failure over there.
    failure = std::current_exception();
  }
  // Must not return when `failure` is set: `prepared` is then empty, and the next line
  // dereferences it.
  StartTogether(team, failure);
  const PreparedRun& run = *prepared;
  // Every process cuts the count alike only with the same budget.
  const std::uint64_t budget = team.Least(run.budget);

  const std::unique_ptr<PathCounter> counter =
      MakeCounter(budget, std::max(1, options.depth - 1), options.merge, log);

  const Clock::time_point started = Clock::now();
  const std::vector<Position>& children = run.children;
  std::vector<PathCount> counts;
  ProgressLine progress(log, log_is_terminal, started);
  // A checkpoint records whole units and a team shares them, so either one needs the cut even when
  // --units is not given.
  const bool in_units = options.checkpoint || options.units || team.Size() > 1;
  std::unique_ptr<UnitLedger> ledger;
  // Without children both branches are skipped and `counts` stays empty. That covers depth 0 as
  // well as a root without legal moves; MakeDivide also receives the depth, which differs between
  // the two.
  if (!children.empty() && in_units) {
    // The identity records whether the counter merges by its own answer, not by what the options
    // asked for.
    ledger = CountInUnits(options, run, counter->Merges(), *counter, team, log, progress);
    // The other ranks hold a null ledger and must leave before it is dereferenced.
    if (team.Rank() != 0) return;
    counts = ledger->Totals();
  } else if (!children.empty()) {
    counts = counter->CountEach(
        children, options.depth - 1,
        [&](double share, PathCount so_far) { progress.Show(share, so_far); });
  }
  progress.Clear();
  const double seconds = Seconds(started);

  const Divide divide = MakeDivide(run.root, children, counts, options.depth);
  const PathCount total = divide.total;
  // Flushed before the test below, because a full disk may show only when the buffer is written
  // out. The summary is then not logged for counts that were lost.
  out << PerftreeText(divide) << std::flush;
  if (!out) throw std::runtime_error("failed to write the counts");

  log << "nodes " << PathCountText(total) << ", " << Fixed(seconds, 3) << " s, "
      << Rate(seconds > 0 ? static_cast<double>(total) / seconds : 0) << "nodes/s, peak memory "
      << (PeakResidentBytes() >> 20) << " MiB (buffers " << (counter->BufferBytes() >> 20)
      << " MiB)" << std::endl;
  // With 32 units of which 10 were resumed, this reports 22 as counted by the team in this run.
  if (ledger)
    log << "work units " << ledger->Units() << ": " << ledger->Resumed()
        << " from the checkpoint, " << ledger->Units() - ledger->Resumed() << " counted by "
        << team.Size() << (team.Size() == 1 ? " process" : " processes") << std::endl;
  if (options.stats && counter->Merges()) LogMergeTallies(log, counter->MergeTallies());
}
