/*
 * Turns the command line into a PerftOptions, or throws an error that names the offending
 * argument. ParsePerftOptions walks the words once, storing option values as they come and setting
 * positionals aside, with ReadNumber checking the range of each number. Rules that depend on the
 * mode wait until the walk is over, because the option that chooses the mode may come after the
 * ones it excludes: "--stats --uci" is refused just like "--uci --stats".
 */
#include "perft/perft_options.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

// Accepts nothing but decimal digits from the first character to the last: from_chars skips no
// spaces and takes no sign for an unsigned type, so "+5", " 5" and "-5" all fail. `expected` is
// used just for the message.
std::uint64_t ReadNumber(std::string_view name, std::string_view text, const std::string& expected,
                         std::uint64_t least, std::uint64_t most) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars still moves `end` past all the digits, so "99999999999999999999" passes
  // this test and is reported as too large, while "12x" stops at the x and is reported as not a
  // number.
  const bool all_digits = !text.empty() && end == text.data() + text.size();
  // An overflow leaves `value` at 0, so comparing with `most` alone would miss it. This test must
  // also precede the one for `least`, which that 0 could trip with the wrong message.
  if (all_digits && (error == std::errc::result_out_of_range || value > most))
    throw std::runtime_error(std::string(name) + ": " + std::string(text) +
                             " is too large, at most " + std::to_string(most));
  if (!all_digits || value < least)
    throw std::runtime_error(std::string(name) + ": expected " + expected + ", got '" +
                             std::string(text) + "'");
  return value;
}

namespace {

// A lone "-" and words such as "-5" count as positionals, so a negative DEPTH gets ReadNumber's
// message about the expected range instead of "unknown option".
bool IsOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

// The mode an option chooses, if it chooses one.
std::optional<PerftMode> ModeOf(std::string_view option) {
  if (option == "--uci") return PerftMode::Uci;
  if (option == "--epd") return PerftMode::Epd;
  if (option == "--diff") return PerftMode::Diff;
  return std::nullopt;
}

// Refuses the options given that belong to another mode than `mode_option`'s.
void CheckModeOptions(const PerftOptions& options, std::string_view mode_option) {
  // An empty `mode_option` means that no mode was chosen: --timeout without --diff gives
  // "--timeout does not go with a single count".
  const auto refuse = [&](bool given, std::string_view option) {
    if (given)
      throw std::runtime_error(
          std::string(option) + " does not go with " +
          (mode_option.empty() ? std::string("a single count") : std::string(mode_option)));
  };
  const bool count = options.mode == PerftMode::Count;
  refuse(!count && options.stats, "--stats");
  refuse(!count && options.checkpoint.has_value(), "--checkpoint");
  refuse(!count && options.units.has_value(), "--units");
  refuse(options.mode != PerftMode::Epd && options.max_depth.has_value(), "--max-depth");
  refuse(options.mode != PerftMode::Diff && options.timeout_s.has_value(), "--timeout");
}

}  // namespace

std::optional<PerftOptions> ParsePerftOptions(int argc, const char* const* argv,
                                              std::ostream& usage_out) {
  constexpr std::uint64_t kMaxUnsigned = std::numeric_limits<unsigned>::max();
  // A day: longer is a mistyped number.
  constexpr std::uint64_t kMaxTimeoutS = 86400;
  PerftOptions options;
  std::string_view mode_option;
  std::vector<std::string_view> positionals;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!IsOption(argument)) {
      positionals.push_back(argument);
      continue;
    }
    // Help ends the walk at once, so later words go unchecked, but an error in an earlier word has
    // already been thrown. The empty result tells the caller that there is nothing to run.
    if (argument == "--help" || argument == "-h") {
      usage_out << kPerftUsage;
      return std::nullopt;
    }
    if (const std::optional<PerftMode> mode = ModeOf(argument)) {
      // Two different modes clash, but the same one may be repeated; with --epd or --diff the
      // later value then replaces the earlier.
      if (!mode_option.empty() && mode_option != argument)
        throw std::runtime_error(std::string(mode_option) + " and " + std::string(argument) +
                                 " do not go together");
      mode_option = argument;
      options.mode = *mode;
      // --uci takes no value. --epd and --diff go on to the code below that reads one.
      if (argument == "--uci") continue;
    }
    if (argument == "--no-merge") {
      options.merge = false;
      continue;
    }
    if (argument == "--stats") {
      options.stats = true;
      continue;
    }
    // This list and the chain below must stay in step: a name added just to the chain is refused
    // here, and one added just here would land in the last branch and be read as a device number.
    // Testing the name before the value also makes a mistyped last option "unknown" instead of
    // lacking a value.
    if (argument != "--memory" && argument != "--threads" && argument != "--device" &&
        argument != "--checkpoint" && argument != "--units" && argument != "--epd" &&
        argument != "--diff" && argument != "--max-depth" && argument != "--timeout")
      throw std::runtime_error("unknown option: " + std::string(argument));
    if (i + 1 == argc) throw std::runtime_error("missing value for " + std::string(argument));
    // The next word is taken whatever it looks like: "--epd --stats" names a file "--stats".
    const std::string_view value = argv[++i];
    if (argument == "--memory") {
      options.memory_mib =
          ReadNumber(argument, value, "a positive number of MiB", 1, kMaxMemoryMib);
    } else if (argument == "--threads") {
      options.threads = static_cast<unsigned>(
          ReadNumber(argument, value, "a positive number of threads", 1, kMaxUnsigned));
    } else if (argument == "--checkpoint" || argument == "--epd" || argument == "--diff") {
      if (value.empty())
        throw std::runtime_error(std::string(argument) + ": expected " +
                                 (argument == "--diff" ? "a command" : "a file name") + ", got ''");
      if (argument == "--checkpoint") options.checkpoint = std::string(value);
      if (argument == "--epd") options.epd_file = value;
      if (argument == "--diff") options.engine = value;
    } else if (argument == "--units") {
      options.units = static_cast<std::uint32_t>(
          ReadNumber(argument, value, "a positive number of work units", 1, kMostWorkUnits));
    } else if (argument == "--max-depth") {
      options.max_depth = static_cast<int>(
          ReadNumber(argument, value, "a depth from 1 to " + std::to_string(kMaxPerftDepth), 1,
                     kMaxPerftDepth));
    } else if (argument == "--timeout") {
      options.timeout_s = static_cast<unsigned>(
          ReadNumber(argument, value, "a positive number of seconds", 1, kMaxTimeoutS));
    } else {
      // Device ordinals are ints in the CUDA runtime.
      options.device = static_cast<unsigned>(
          ReadNumber(argument, value, "a device number", 0, std::numeric_limits<int>::max()));
    }
  }
  CheckModeOptions(options, mode_option);
  // These modes take no DEPTH or FEN from the command line, so they return before the positionals
  // are required.
  if (options.mode == PerftMode::Uci || options.mode == PerftMode::Epd) {
    if (!positionals.empty())
      throw std::runtime_error("unexpected argument with " + std::string(mode_option) + ": '" +
                               std::string(positionals[0]) + "'");
    return options;
  }
  if (positionals.empty()) throw std::runtime_error("missing DEPTH and FEN (see --help)");
  if (positionals.size() == 1) throw std::runtime_error("missing FEN (see --help)");
  // The FEN must be one quoted argument. Unquoted after a DEPTH, its six fields make seven
  // positionals, and the message names the fourth, which is the castling field.
  if (positionals.size() > 3)
    throw std::runtime_error("unexpected argument after MOVES: '" + std::string(positionals[3]) +
                             "'");
  // A diff walks down from a divide: it needs one ply at least.
  const int least_depth = options.mode == PerftMode::Diff ? 1 : 0;
  options.depth =
      static_cast<int>(ReadNumber("DEPTH", positionals[0],
                                  "a number of plies from " + std::to_string(least_depth) + " to " +
                                      std::to_string(kMaxPerftDepth),
                                  least_depth, kMaxPerftDepth));
  // The FEN and moves are stored as given, without being parsed here; `moves` keeps its default
  // when there is no third positional.
  options.fen = positionals[1];
  if (positionals.size() == 3) options.moves = positionals[2];
  return options;
}
