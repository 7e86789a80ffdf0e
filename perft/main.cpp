// varnock-perft: perft of any position to any depth on the conveyor kernels,
// divided by root move, in the format perftree reads. Under mpirun, the
// processes of the job share the count and the first one prints. It also
// answers UCI commands, checks an EPD suite and diffs another engine's
// divide, counting one root after another in one process.
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "perft/divide_diff.h"
#include "perft/epd_suite.h"
#include "perft/perft_options.h"
#include "perft/perft_run.h"
#include "perft/uci_session.h"
#include "perft/work_team.h"
#include "platform/process.h"

namespace {

// The exit status of --uci, --epd or --diff: 1 when a count differs.
int RunMode(const PerftOptions& options) {
  if (options.mode == PerftMode::Uci) {
    RunUciSession(options, std::cin, std::cout, std::cerr);
    return 0;
  }
  const bool held = options.mode == PerftMode::Epd ? RunEpdSuite(options, std::cout, std::cerr)
                                                   : RunDivideDiff(options, std::cout, std::cerr);
  return held ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  AlignProcessWithPosix(argc, argv);
  const std::unique_ptr<WorkTeam> team = MakeProcessTeam(&argc, &argv);
  const bool prints = team->Rank() == 0;
  std::ostringstream unheard;
  std::ostream& out = prints ? std::cout : unheard;
  std::ostream& log = prints ? std::cerr : unheard;
  std::optional<PerftOptions> options;
  try {
    try {
      options = ParsePerftOptions(argc, argv, out);
      if (options && options->mode != PerftMode::Count && team->Size() > 1)
        throw std::runtime_error("--uci, --epd and --diff run in one process, not under mpirun");
    } catch (const std::exception&) {
      StartTogether(*team, std::current_exception());
    }
    if (!options) return 0;
    if (options->mode != PerftMode::Count) return RunMode(*options);
    RunPerft(*options, out, log, prints && StandardErrorIsTerminal(), *team);
    return 0;
  } catch (const TeamSetupFailed&) {
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "varnock-perft: ";
    if (team->Size() > 1 && (team->Counting() || !prints)) std::cerr << "rank " << team->Rank() << ": ";
    std::cerr << error.what() << std::endl;
    // The others may wait for this process: end them too.
    if (team->Counting() && team->Size() > 1) team->Abort(1);
    // A diff's 1 says the engine differs: its failures are 2.
    return options && options->mode == PerftMode::Diff ? 2 : 1;
  }
}
