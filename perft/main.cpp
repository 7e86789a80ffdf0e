// varnock-perft: perft of any position to any depth on the conveyor kernels,
// divided by root move, in the format perftree reads. Under mpirun, the
// processes of the job share the count and the first one prints.
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>

#include "host/process.h"
#include "perft/perft_options.h"
#include "perft/perft_run.h"
#include "perft/work_team.h"

int main(int argc, char** argv) {
  AlignProcessWithPosix(argc, argv);
  const std::unique_ptr<WorkTeam> team = MakeProcessTeam(&argc, &argv);
  const bool prints = team->Rank() == 0;
  std::ostringstream unheard;
  std::ostream& out = prints ? std::cout : unheard;
  std::ostream& log = prints ? std::cerr : unheard;
  try {
    std::optional<PerftOptions> options;
    try {
      options = ParsePerftOptions(argc, argv, out);
    } catch (const std::exception&) {
      StartTogether(*team, std::current_exception());
    }
    if (!options) return 0;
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
    return 1;
  }
}
