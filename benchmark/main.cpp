// Varnock: breadth-first perft benchmark of the conveyor kernels.
#include <exception>
#include <iostream>
#include <optional>

#include "benchmark/options.h"
#include "benchmark/run_sequence.h"
#include "platform/process.h"

// Runs the benchmark from command line to exit status. Exceptions derived from std::exception end
// in status 1 with their message on standard error; a depth-3 mismatch is reported as a table row
// and leaves it 0.
int main(int argc, char** argv) {
  AlignProcessWithPosix(argc, argv);
  try {
    const std::optional<ConveyorOptions> options = ParseOptions(argc, argv, std::cout);
    if (!options) return 0;  // usage printed
    RunAll(*options);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "Varnock error: " << error.what() << '\n';
    return 1;
  }
}
