#include "perft/perft_options.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// A decimal number from `least` to `most`: digits only, no sign or blanks.
// `expected` describes the values, for the message of a wrong one.
std::uint64_t ReadNumber(std::string_view name, std::string_view text, const std::string& expected,
                         std::uint64_t least, std::uint64_t most) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool all_digits = !text.empty() && end == text.data() + text.size();
  if (all_digits && (error == std::errc::result_out_of_range || value > most))
    throw std::runtime_error(std::string(name) + ": " + std::string(text) +
                             " is too large, at most " + std::to_string(most));
  if (!all_digits || value < least)
    throw std::runtime_error(std::string(name) + ": expected " + expected + ", got '" +
                             std::string(text) + "'");
  return value;
}

bool IsOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

}  // namespace

std::optional<PerftOptions> ParsePerftOptions(int argc, const char* const* argv,
                                              std::ostream& usage_out) {
  // MiB beyond this would overflow a 64-bit byte count.
  constexpr std::uint64_t kMaxMemoryMib = std::numeric_limits<std::uint64_t>::max() >> 20;
  constexpr std::uint64_t kMaxUnsigned = std::numeric_limits<unsigned>::max();
  PerftOptions options;
  std::vector<std::string_view> positionals;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!IsOption(argument)) {
      positionals.push_back(argument);
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      usage_out << kPerftUsage;
      return std::nullopt;
    }
    if (argument == "--no-merge") {
      options.merge = false;
      continue;
    }
    if (argument == "--stats") {
      options.stats = true;
      continue;
    }
    if (argument != "--memory" && argument != "--threads" && argument != "--device" &&
        argument != "--checkpoint" && argument != "--units")
      throw std::runtime_error("unknown option: " + std::string(argument));
    if (i + 1 == argc) throw std::runtime_error("missing value for " + std::string(argument));
    const std::string_view value = argv[++i];
    if (argument == "--memory") {
      options.memory_mib =
          ReadNumber(argument, value, "a positive number of MiB", 1, kMaxMemoryMib);
    } else if (argument == "--threads") {
      options.threads = static_cast<unsigned>(
          ReadNumber(argument, value, "a positive number of threads", 1, kMaxUnsigned));
    } else if (argument == "--checkpoint") {
      if (value.empty()) throw std::runtime_error("--checkpoint: expected a file name, got ''");
      options.checkpoint = std::string(value);
    } else if (argument == "--units") {
      options.units = static_cast<std::uint32_t>(
          ReadNumber(argument, value, "a positive number of work units", 1, kMostWorkUnits));
    } else {
      // Device ordinals are ints in the CUDA runtime.
      options.device = static_cast<unsigned>(
          ReadNumber(argument, value, "a device number", 0, std::numeric_limits<int>::max()));
    }
  }
  if (positionals.empty()) throw std::runtime_error("missing DEPTH and FEN (see --help)");
  if (positionals.size() == 1) throw std::runtime_error("missing FEN (see --help)");
  if (positionals.size() > 3)
    throw std::runtime_error("unexpected argument after MOVES: '" + std::string(positionals[3]) +
                             "'");
  options.depth = static_cast<int>(ReadNumber(
      "DEPTH", positionals[0], "a number of plies from 0 to " + std::to_string(kMaxPerftDepth), 0,
      kMaxPerftDepth));
  options.fen = positionals[1];
  if (positionals.size() == 3) options.moves = positionals[2];
  return options;
}
