// Command lines for varnock-perft's option parser: the input is the
// arguments after the program name, separated by NUL bytes. A user error is
// a std::runtime_error; anything else, and any options that break their own
// rules, is a finding.
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "perft/perft_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = FuzzArguments("varnock-perft", data, size);
  const std::vector<const char*> argv = ArgumentPointers(arguments);
  std::ostringstream usage;
  try {
    const auto options = ParsePerftOptions(static_cast<int>(argv.size()), argv.data(), usage);
    if (!options) {
      Require(usage.str() == kPerftUsage);
      return 0;
    }
    Require(usage.str().empty());
    Require(options->depth >= 0 && options->depth <= kMaxPerftDepth);
    Require(!options->memory_mib || *options->memory_mib >= 1);
    Require(!options->threads || *options->threads >= 1);
    Require(!options->units || (*options->units >= 1 && *options->units <= (1u << 20)));
    Require(!options->checkpoint || !options->checkpoint->empty());
    // Each mode has its own arguments, and no other mode's.
    const bool count = options->mode == PerftMode::Count;
    Require(count || (!options->stats && !options->checkpoint && !options->units));
    Require((options->mode == PerftMode::Epd) == !options->epd_file.empty());
    Require((options->mode == PerftMode::Diff) == !options->engine.empty());
    Require(options->mode == PerftMode::Epd || !options->max_depth);
    Require(options->mode == PerftMode::Diff || !options->timeout_s);
    Require(!options->max_depth ||
            (*options->max_depth >= 1 && *options->max_depth <= kMaxPerftDepth));
    Require(!options->timeout_s || *options->timeout_s >= 1);
    Require(options->mode != PerftMode::Diff || options->depth >= 1);
    Require(count || options->mode == PerftMode::Diff || options->fen.empty());
  } catch (const std::runtime_error& error) {
    Require(usage.str().empty() && error.what()[0] != '\0');
  }
  return 0;
}
