// The processes that count one varnock-perft run together: this process
// alone, or the ranks of an MPI job. Work units are handed out as processes
// ask for them, so a fast process takes more; the process of rank 0 collects
// their counts and alone prints.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "counting/path_counter.h"
#include "perft/unit_ledger.h"

class WorkTeam {
 public:
  virtual ~WorkTeam() = default;

  virtual int Rank() const = 0;
  virtual int Size() const = 0;
  // This process's rank among those on its node.
  virtual int NodeRank() const = 0;

  // The least of every process's `value`.
  virtual std::uint64_t Least(std::uint64_t value) = 0;

  // Every process's `succeeded`, by rank; each process must ask. Once all
  // succeeded, the processes count together: from then on a failure of one
  // ends them all (Abort).
  virtual std::vector<bool> Outcomes(bool succeeded) = 0;
  bool Counting() const { return counting_; }

  // Ends every process of the team with `status`.
  [[noreturn]] virtual void Abort(int status) = 0;

  // Counts the units that are not yet finished in `ledger`, the ledger of
  // rank 0 (null on the other ranks), with `count`: it is given the number
  // of units, the source that hands them out to this process and a function
  // to call now and then while it counts, so that rank 0 collects the counts
  // of the others. Returns on rank 0 once every unit is in the ledger.
  using CountWith = std::function<void(std::uint32_t units, WorkUnitSource& source,
                                       const std::function<void()>& poll)>;
  virtual void CountUnits(UnitLedger* ledger, const CountWith& count) = 0;

 protected:
  bool counting_ = false;
};

// Another process of the team failed before the count began, and said why;
// this one stops without a word.
struct TeamSetupFailed : std::runtime_error {
  TeamSetupFailed() : std::runtime_error("another process failed") {}
};

// Waits until every process of the team has set up, `failure` being this
// one's. Rethrows it where it is to be reported: a bad input fails every
// process alike and rank 0 reports it; a failure of another process alone is
// reported by that process. Throws TeamSetupFailed where another reports.
void StartTogether(WorkTeam& team, const std::exception_ptr& failure);

// The team of this process alone.
std::unique_ptr<WorkTeam> MakeSoloTeam();

// The team this process counts in. Each front-end links one definition:
// varnock-perft the solo team (solo_process_team.cpp), varnock-perft-mpi the
// team of the MPI job it runs in, which starts MPI and ends it when destroyed
// (mpi_team.cpp).
std::unique_ptr<WorkTeam> MakeProcessTeam(int* argc, char*** argv);
