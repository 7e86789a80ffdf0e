// The work units of a count as the process that prints collects them: which
// are finished and their paths per root move, kept in the checkpoint file
// when there is one, so that a run started again resumes where it stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "perft/checkpoint.h"

class UnitLedger {
 public:
  // Resumes from the checkpoint in `path` when there is one: it must be of
  // `count`, and of `requested_units` when given. Otherwise starts with
  // nothing finished, cut into `unit_count(requested_units or the default)`
  // units. Throws std::runtime_error with the user-facing message.
  UnitLedger(const CountIdentity& count, std::optional<std::uint32_t> requested_units,
             std::optional<std::string> path,
             const std::function<std::uint32_t(std::uint32_t)>& unit_count);

  std::uint32_t Units() const { return checkpoint_.units; }
  bool Finished(std::uint32_t unit) const { return checkpoint_.finished.count(unit) != 0; }
  bool AllFinished() const { return checkpoint_.finished.size() == checkpoint_.units; }
  // Units already finished when the run started.
  std::uint32_t Resumed() const { return resumed_; }

  // Where a process cut the units. Throws when a checkpoint's units were cut
  // elsewhere: they are other parts of the count.
  void CutAt(int plies);

  // Unit `unit` is finished with `counts` per root move; the checkpoint is
  // rewritten. A unit recorded twice keeps its first counts.
  void Record(std::uint32_t unit, const std::vector<PathCount>& counts);

  // Paths per root move over every finished unit.
  std::vector<PathCount> Totals() const;

 private:
  Checkpoint checkpoint_;
  std::optional<std::string> path_;
  std::uint32_t resumed_ = 0;
  bool cut_stored_ = false;  // the cut came from the checkpoint
};

// Units a count is cut into when neither the options nor a checkpoint say.
inline constexpr std::uint32_t kDefaultWorkUnits = 32;
