/*
 * Keeps the finished units of one count in a Checkpoint record and, when a path is given, writes
 * that record out after each change. The constructor either takes over a stored record that
 * matches the count or starts an empty one; CutAt then fixes the ply of the cut, Record adds units
 * and Totals sums them.
 */
#include "perft/unit_ledger.h"

#include "perft/perft_options.h"

#include <stdexcept>
#include <utility>

UnitLedger::UnitLedger(const CountIdentity& count, std::optional<std::uint32_t> requested_units,
                       std::optional<std::string> path,
                       const std::function<std::uint32_t(std::uint32_t)>& unit_count)
    : path_(std::move(path)) {
  std::optional<Checkpoint> stored;
  // Of any number of units: one that differs from --units is refused below,
  // with a message that says so.
  if (path_) stored = ReadCheckpoint(*path_, LongestCheckpointText(count, kMostWorkUnits));
  if (stored) {
    if (!(stored->count == count))
      throw std::runtime_error("checkpoint " + *path_ + " was written for another count (" +
                               DescribeCount(stored->count) + "), not for this one (" +
                               DescribeCount(count) + ")");
    // Compares what the request would yield, not the number typed, because unit_count may return
    // another one.
    if (requested_units && unit_count(*requested_units) != stored->units)
      throw std::runtime_error("checkpoint " + *path_ + " cut the count into " +
                               std::to_string(stored->units) + " work units, not " +
                               std::to_string(unit_count(*requested_units)) +
                               ": leave out --units to resume it");
    checkpoint_ = std::move(*stored);
    // Taken once: units recorded later do not raise it.
    resumed_ = static_cast<std::uint32_t>(checkpoint_.finished.size());
    // A negative cut means none was set yet. Such a checkpoint accepts the first cut of this run.
    cut_stored_ = checkpoint_.cut >= 0;
    return;
  }
  checkpoint_.count = count;
  checkpoint_.units = unit_count(requested_units.value_or(kDefaultWorkUnits));
  // Written with nothing finished yet, so a path that cannot be written shows before any counting
  // is done.
  if (path_) WriteCheckpoint(*path_, checkpoint_);
}

void UnitLedger::CutAt(int plies) {
  // Further calls with the same ply pass without rewriting the file.
  if (checkpoint_.cut == plies) return;
  // Tells the two conflicts apart: a cut set during this run was contradicted by another process,
  // while one loaded from the file was made by an earlier run.
  if (checkpoint_.cut >= 0 && !cut_stored_)
    throw std::runtime_error("processes cut the work units at different plies (" +
                             std::to_string(checkpoint_.cut) + " and " + std::to_string(plies) +
                             ")");
  if (checkpoint_.cut >= 0)
    throw std::runtime_error("the work units of checkpoint " + *path_ + " were cut " +
                             std::to_string(checkpoint_.cut) +
                             " plies below the root moves, this run cuts them " +
                             std::to_string(plies) +
                             " plies below: resume it with the --memory of the run that wrote it");
  checkpoint_.cut = plies;
  if (path_) WriteCheckpoint(*path_, checkpoint_);
}

void UnitLedger::Record(std::uint32_t unit, const std::vector<PathCount>& counts) {
  // emplace leaves an existing entry alone, so a unit that arrives twice is not added twice to the
  // totals.
  if (!checkpoint_.finished.emplace(unit, counts).second) return;
  if (path_) WriteCheckpoint(*path_, checkpoint_);
}

std::vector<PathCount> UnitLedger::Totals() const {
  // Units with {3, 5} and {4, 0} give {7, 5}. A unit with fewer counts than root moves adds to the
  // first ones only.
  std::vector<PathCount> totals(checkpoint_.count.root_moves.size());
  for (const auto& [unit, counts] : checkpoint_.finished)
    for (std::size_t r = 0; r < totals.size() && r < counts.size(); ++r) totals[r] += counts[r];
  return totals;
}
