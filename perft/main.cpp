// varnock-perft: perft of any position to any depth on the conveyor kernels,
// divided by root move, in the format perftree reads.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "perft/perft_options.h"
#include "perft/perft_run.h"

int main(int argc, char** argv) {
  try {
    const std::optional<PerftOptions> options = ParsePerftOptions(argc, argv, std::cout);
    if (!options) return 0;
    RunPerft(*options, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "varnock-perft: " << error.what() << '\n';
    return 1;
  }
}
