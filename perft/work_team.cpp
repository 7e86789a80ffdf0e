/*
 * Counts a ledger's units in one process and decides how a team reacts to a failed setup. The solo
 * team offers the unfinished units through a source that writes each result back to the ledger.
 * StartTogether belongs before CountUnits, as its Outcomes call is what sets counting_.
 */
#include "perft/work_team.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Units handed out in order, each recorded in the ledger as it is done.
class LedgerUnits : public WorkUnitSource {
 public:
  explicit LedgerUnits(UnitLedger& ledger) : ledger_(ledger) {}
  void CutAt(int plies) override { ledger_.CutAt(plies); }
  // With four units of which 0 and 2 are finished, this hands out 1, then 3, then nothing.
  std::optional<std::uint32_t> Next() override {
    while (next_ < ledger_.Units() && ledger_.Finished(next_)) ++next_;
    if (next_ == ledger_.Units()) return std::nullopt;
    return next_++;
  }
  void Done(std::uint32_t unit, const std::vector<PathCount>& counts) override {
    ledger_.Record(unit, counts);
  }

 private:
  UnitLedger& ledger_;
  std::uint32_t next_ = 0;
};

class SoloTeam : public WorkTeam {
 public:
  int Rank() const override { return 0; }
  int Size() const override { return 1; }
  int NodeRank() const override { return 0; }
  std::uint64_t Least(std::uint64_t value) override { return value; }
  std::vector<bool> Outcomes(bool succeeded) override {
    counting_ = succeeded;
    return {succeeded};
  }
  [[noreturn]] void Abort(int status) override { std::exit(status); }
  void CountUnits(UnitLedger* ledger, const CountWith& count) override {
    LedgerUnits source(*ledger);
    count(ledger->Units(), source, [] {});
  }
};

}  // namespace

void StartTogether(WorkTeam& team, const std::exception_ptr& failure) {
  const std::vector<bool> succeeded = team.Outcomes(failure == nullptr);
  // With outcomes {false, false} rank 0 rethrows and rank 1 falls through to TeamSetupFailed; with
  // {true, false} rank 1 rethrows its own failure.
  if (failure && (team.Rank() == 0 || succeeded[0])) std::rethrow_exception(failure);
  if (std::find(succeeded.begin(), succeeded.end(), false) != succeeded.end())
    throw TeamSetupFailed();
}

std::unique_ptr<WorkTeam> MakeSoloTeam() { return std::make_unique<SoloTeam>(); }
