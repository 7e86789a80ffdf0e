// The team of an MPI job. The next unit to hand out is a counter in a window
// of rank 0 that every rank takes from with an atomic fetch-and-add, so a
// rank asks nobody and waits for nobody to get work, and a fast rank simply
// takes more. A rank sends the counts of each unit it finishes to rank 0,
// which records them (and rewrites the checkpoint) whenever it looks: between
// its own units, while it counts, and at the end until every unit is in.
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "perft/work_team.h"

namespace {

constexpr int kUnitDoneTag = 1;

void CheckMpi(int code, const char* what) {
  if (code == MPI_SUCCESS) return;
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  MPI_Error_string(code, text, &length);
  throw std::runtime_error(std::string("MPI ") + what + ": " + std::string(text, length));
}

// A unit's counts as sent to rank 0: the unit, where the units were cut, and
// each root move's count as two 64-bit words, low first.
std::vector<unsigned long long> UnitMessage(std::uint32_t unit, int cut,
                                            const std::vector<PathCount>& counts) {
  std::vector<unsigned long long> words = {unit, static_cast<unsigned long long>(cut)};
  for (const PathCount count : counts) {
    words.push_back(count.Low());
    words.push_back(count.High());
  }
  return words;
}

// Hands out the units of one count to this rank; on rank 0 also records the
// counts every rank sends.
class SharedUnits : public WorkUnitSource {
 public:
  SharedUnits(UnitLedger* ledger, std::vector<char> finished, MPI_Win next)
      : ledger_(ledger), finished_(std::move(finished)), next_(next) {}

  ~SharedUnits() override {
    // Sends still under way when the count failed: the job is ending.
    for (MPI_Request& request : requests_) MPI_Request_free(&request);
  }

  void CutAt(int plies) override {
    cut_ = plies;
    if (ledger_ != nullptr) ledger_->CutAt(plies);
  }

  std::optional<std::uint32_t> Next() override {
    Poll();
    for (;;) {
      const unsigned long long one = 1;
      unsigned long long unit = 0;
      CheckMpi(MPI_Fetch_and_op(&one, &unit, MPI_UNSIGNED_LONG_LONG, 0, 0, MPI_SUM, next_),
               "take a work unit");
      CheckMpi(MPI_Win_flush(0, next_), "take a work unit");
      if (unit >= finished_.size()) return std::nullopt;
      if (finished_[unit] == 0) return static_cast<std::uint32_t>(unit);
    }
  }

  void Done(std::uint32_t unit, const std::vector<PathCount>& counts) override {
    if (ledger_ != nullptr) return ledger_->Record(unit, counts);
    // Sent without waiting for rank 0 to take it: the buffer is kept until
    // the send completes.
    outgoing_.push_back(UnitMessage(unit, cut_, counts));
    requests_.emplace_back();
    CheckMpi(MPI_Isend(outgoing_.back().data(), static_cast<int>(outgoing_.back().size()),
                       MPI_UNSIGNED_LONG_LONG, 0, kUnitDoneTag, MPI_COMM_WORLD, &requests_.back()),
             "send a unit's counts");
    Poll();
  }

  // Rank 0: records the counts that have arrived. Other ranks: lets go of
  // the sends that completed.
  void Poll() {
    if (ledger_ == nullptr) {
      while (!requests_.empty()) {
        int sent = 0;
        CheckMpi(MPI_Test(&requests_.front(), &sent, MPI_STATUS_IGNORE), "send a unit's counts");
        if (!sent) break;
        requests_.pop_front();
        outgoing_.pop_front();
      }
      return;
    }
    for (;;) {
      int arrived = 0;
      MPI_Status status;
      CheckMpi(MPI_Iprobe(MPI_ANY_SOURCE, kUnitDoneTag, MPI_COMM_WORLD, &arrived, &status),
               "look for counts");
      if (!arrived) return;
      Receive(status);
    }
  }

  // Rank 0: waits for the counts of every unit. Other ranks: for their sends.
  void Finish() {
    if (ledger_ == nullptr) {
      for (MPI_Request& request : requests_)
        CheckMpi(MPI_Wait(&request, MPI_STATUS_IGNORE), "send a unit's counts");
      requests_.clear();
      return;
    }
    while (!ledger_->AllFinished()) {
      MPI_Status status;
      CheckMpi(MPI_Probe(MPI_ANY_SOURCE, kUnitDoneTag, MPI_COMM_WORLD, &status), "wait for counts");
      Receive(status);
    }
  }

 private:
  void Receive(const MPI_Status& status) {
    int words = 0;
    CheckMpi(MPI_Get_count(&status, MPI_UNSIGNED_LONG_LONG, &words), "receive counts");
    std::vector<unsigned long long> message(static_cast<std::size_t>(words));
    CheckMpi(MPI_Recv(message.data(), words, MPI_UNSIGNED_LONG_LONG, status.MPI_SOURCE,
                      kUnitDoneTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE),
             "receive counts");
    if (message.size() < 2 || message.size() % 2 != 0 || message[0] >= finished_.size())
      throw std::runtime_error("rank " + std::to_string(status.MPI_SOURCE) +
                               " sent counts that do not read");
    std::vector<PathCount> counts;
    for (std::size_t i = 2; i < message.size(); i += 2)
      counts.push_back(PathCount::FromWords(message[i + 1], message[i]));
    ledger_->CutAt(static_cast<int>(message[1]));
    ledger_->Record(static_cast<std::uint32_t>(message[0]), counts);
  }

  UnitLedger* ledger_;
  std::vector<char> finished_;  // by unit: finished before the run
  MPI_Win next_;
  int cut_ = -1;
  std::deque<std::vector<unsigned long long>> outgoing_;
  std::deque<MPI_Request> requests_;
};

class MpiTeam : public WorkTeam {
 public:
  MpiTeam(int* argc, char*** argv) {
    if (MPI_Init(argc, argv) != MPI_SUCCESS) {
      std::fputs("varnock-perft: MPI could not start\n", stderr);
      std::exit(1);
    }
    // Failures come back as codes, to be reported with the rank's name.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
    MPI_Comm node;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &node);
    MPI_Comm_rank(node, &node_rank_);
    MPI_Comm_free(&node);
  }

  ~MpiTeam() override { MPI_Finalize(); }

  int Rank() const override { return rank_; }
  int Size() const override { return size_; }
  int NodeRank() const override { return node_rank_; }

  std::uint64_t Least(std::uint64_t value) override {
    unsigned long long least = 0, mine = value;
    CheckMpi(MPI_Allreduce(&mine, &least, 1, MPI_UNSIGNED_LONG_LONG, MPI_MIN, MPI_COMM_WORLD),
             "agree on the budget");
    return least;
  }

  std::vector<bool> Outcomes(bool succeeded) override {
    std::vector<char> all(static_cast<std::size_t>(size_));
    const char mine = succeeded ? 1 : 0;
    CheckMpi(MPI_Allgather(&mine, 1, MPI_CHAR, all.data(), 1, MPI_CHAR, MPI_COMM_WORLD),
             "agree on the start");
    std::vector<bool> outcomes(all.begin(), all.end());
    counting_ = std::find(outcomes.begin(), outcomes.end(), false) == outcomes.end();
    return outcomes;
  }

  [[noreturn]] void Abort(int status) override {
    MPI_Abort(MPI_COMM_WORLD, status);
    std::exit(status);
  }

  void CountUnits(UnitLedger* ledger, const CountWith& count) override {
    // Rank 0 tells the others the units and which are finished already.
    unsigned units = ledger != nullptr ? ledger->Units() : 0;
    CheckMpi(MPI_Bcast(&units, 1, MPI_UNSIGNED, 0, MPI_COMM_WORLD), "share the work units");
    std::vector<char> finished(units);
    for (unsigned unit = 0; ledger != nullptr && unit < units; ++unit)
      finished[unit] = ledger->Finished(unit) ? 1 : 0;
    CheckMpi(MPI_Bcast(finished.data(), static_cast<int>(units), MPI_CHAR, 0, MPI_COMM_WORLD),
             "share the work units");

    unsigned long long* next = nullptr;
    MPI_Win window;
    CheckMpi(MPI_Win_allocate(rank_ == 0 ? sizeof *next : 0, sizeof *next, MPI_INFO_NULL,
                              MPI_COMM_WORLD, &next, &window),
             "make the unit counter");
    if (rank_ == 0) *next = 0;
    // Nobody takes a unit before the counter is zero.
    CheckMpi(MPI_Barrier(MPI_COMM_WORLD), "make the unit counter");
    CheckMpi(MPI_Win_lock_all(0, window), "lock the unit counter");
    {
      SharedUnits source(ledger, std::move(finished), window);
      count(units, source, [&] { source.Poll(); });
      source.Finish();
    }
    CheckMpi(MPI_Win_unlock_all(window), "unlock the unit counter");
    CheckMpi(MPI_Win_free(&window), "free the unit counter");
  }

 private:
  int rank_ = 0;
  int size_ = 1;
  int node_rank_ = 0;
};

}  // namespace

std::unique_ptr<WorkTeam> MakeProcessTeam(int* argc, char*** argv) {
  return std::make_unique<MpiTeam>(argc, argv);
}
