/*
 * Runs ParsePerftOptions on literal argument lists and compares the outcome with tables of
 * expected options or exact error messages. A call can end in three ways, and each has its tests:
 * options are returned and no usage is printed, an error is raised and no usage is printed, or
 * help is asked for and an empty optional comes back with the usage text in the stream. Parse
 * builds the argument array for all of them, and ParseError adds the checks that the failing cases
 * share. The message tables also pin the order of checks, because a row with two mistakes expects
 * the one that is reported first.
 */
#include "perft/perft_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "error_message.h"

namespace {

// A full FEN holds spaces, yet it is passed as one argument, as a shell would hand it over when
// quoted. The rows that use it show that FEN is not split or joined from several arguments.
const char* const kKiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Runs the parser on "varnock-perft" followed by `args`.
std::optional<PerftOptions> Parse(const std::vector<std::string>& args, std::ostream& usage_out) {
  // Element 0 is the program name, as in main. Unlike main's array, this one has no null pointer
  // after the last argument, so the count passed along is the only bound the parser has.
  std::vector<const char*> argv = {"varnock-perft"};
  // The array borrows the characters of `args` and copies none, so `args` has to stay alive and
  // unchanged until the parser returns.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParsePerftOptions(static_cast<int>(argv.size()), argv.data(), usage_out);
}

struct GoodCase {
  std::vector<std::string> args;
  // Filled by position: depth, fen, moves, memory_mib, threads, device, merge, stats, checkpoint,
  // units. Fields left off the end keep their defaults, so a short row also checks that the parser
  // left those alone. A field inserted among these ten would shift the values in the rows below.
  PerftOptions expected;
};

// The largest accepted values stand here and their successors in Errors. For --memory that is
// 17592186044415 MiB, which is 2^44 - 1: times 2^20 it still fits in 64 bits as a byte count,
// while 2^44 MiB would be 2^64 bytes.
TEST(PerftOptions, GoodArguments) {
  const std::vector<GoodCase> cases = {
      {{"5", "startpos"}, {5, "startpos", "", {}, {}, {}}},
      {{"0", kKiwipete, "e1g1 a6e2"}, {0, kKiwipete, "e1g1 a6e2", {}, {}, {}}},
      {{"63", "startpos", ""}, {63, "startpos", "", {}, {}, {}}},
      {{"007", "startpos"}, {7, "startpos", "", {}, {}, {}}},
      // Options before, between and after the positional arguments.
      {{"--memory", "2048", "6", "--threads", "3", kKiwipete, "--device", "1", "e2a6"},
       {6, kKiwipete, "e2a6", 2048, 3u, 1}},
      {{"4", "startpos", "--device", "0", "--memory", "17592186044415"},
       {4, "startpos", "", 17592186044415u, {}, 0}},
      {{"--threads", "4294967295", "--device", "2147483647", "1", "startpos"},
       {1, "startpos", "", {}, 4294967295u, 2147483647}},
      // The last of a repeated option counts.
      {{"--threads", "2", "--threads", "8", "3", "startpos"}, {3, "startpos", "", {}, 8u, {}}},
      // A lone "-" is no option.
      {{"2", "startpos", "-"}, {2, "startpos", "-", {}, {}, {}}},
      // Flags take no value: the next argument is DEPTH.
      {{"--no-merge", "3", "--stats", "startpos"}, {3, "startpos", "", {}, {}, {}, false, true}},
      {{"--stats", "3", "startpos"}, {3, "startpos", "", {}, {}, {}, true, true}},
      // A checkpoint file and the units may look like anything but an option.
      {{"--checkpoint", "run.ckpt", "--units", "1048576", "8", "startpos"},
       {8, "startpos", "", {}, {}, {}, true, false, "run.ckpt", 1048576u}},
      {{"9", "--units", "1", "startpos", "--checkpoint", "-5"},
       {9, "startpos", "", {}, {}, {}, true, false, "-5", 1u}},
  };
  for (const GoodCase& c : cases) {
    std::ostringstream usage;
    const std::optional<PerftOptions> options = Parse(c.args, usage);
    // ASSERT, not EXPECT: the lines below dereference the optional, which is undefined when it is
    // empty. A failure here leaves the whole test, so the rows after it are not run.
    ASSERT_TRUE(options.has_value()) << c.args.front();
    // Usage text belongs to the help outcome alone, so a successful parse must leave the stream
    // empty.
    EXPECT_EQ(usage.str(), "");
    EXPECT_EQ(options->depth, c.expected.depth) << c.args.front();
    EXPECT_EQ(options->fen, c.expected.fen) << c.args.front();
    EXPECT_EQ(options->moves, c.expected.moves) << c.args.front();
    EXPECT_EQ(options->memory_mib, c.expected.memory_mib) << c.args.front();
    EXPECT_EQ(options->threads, c.expected.threads) << c.args.front();
    EXPECT_EQ(options->device, c.expected.device) << c.args.front();
    EXPECT_EQ(options->merge, c.expected.merge) << c.args.front();
    EXPECT_EQ(options->stats, c.expected.stats) << c.args.front();
    EXPECT_EQ(options->checkpoint, c.expected.checkpoint) << c.args.front();
    EXPECT_EQ(options->units, c.expected.units) << c.args.front();
  }
}

// `message` is compared as a whole, so a change of wording in the parser needs the same change in
// the rows.
struct ErrorCase {
  std::vector<std::string> args;
  std::string message;
};

// Gives the error text for `args` and checks on the way that an error does not print the usage.
// The stream lives outside the lambda so that it can still be looked at after the parser has
// failed.
std::string ParseError(const std::vector<std::string>& args) {
  std::ostringstream usage;
  const std::string message = ErrorOf([&] { Parse(args, usage); });
  EXPECT_EQ(usage.str(), "");
  return message;
}

// Numbers too long for 64 bits must be reported as too large, with the digits as typed. For
// --memory 18446744073709551616, which is 2^64, a parser that wrapped around would see 0 and
// complain about a positive number instead. Signs, leading spaces and trailing letters make a
// value no number at all, which gives the other message.
TEST(PerftOptions, Errors) {
  const std::vector<ErrorCase> cases = {
      {{}, "missing DEPTH and FEN (see --help)"},
      {{"--threads", "2"}, "missing DEPTH and FEN (see --help)"},
      {{"5"}, "missing FEN (see --help)"},
      {{"5", "startpos", "e2e4", "e7e5"}, "unexpected argument after MOVES: 'e7e5'"},
      {{"5", "startpos", "--bogus"}, "unknown option: --bogus"},
      {{"--memory=2048", "5", "startpos"}, "unknown option: --memory=2048"},
      {{"-t", "2", "5", "startpos"}, "unknown option: -t"},
      {{"5", "startpos", "--memory"}, "missing value for --memory"},
      {{"5", "startpos", "--device"}, "missing value for --device"},
      {{"5", "startpos", "--checkpoint"}, "missing value for --checkpoint"},
      {{"--checkpoint", "", "5", "startpos"}, "--checkpoint: expected a file name, got ''"},
      {{"--units", "0", "5", "startpos"},
       "--units: expected a positive number of work units, got '0'"},
      {{"--units", "1048577", "5", "startpos"}, "--units: 1048577 is too large, at most 1048576"},
      // Options are checked as they come, the positional arguments after.
      {{"x", "--threads", "0"}, "--threads: expected a positive number of threads, got '0'"},
      {{"x", "startpos"}, "DEPTH: expected a number of plies from 0 to 63, got 'x'"},
      {{"-1", "startpos"}, "DEPTH: expected a number of plies from 0 to 63, got '-1'"},
      {{"+5", "startpos"}, "DEPTH: expected a number of plies from 0 to 63, got '+5'"},
      {{"5x", "startpos"}, "DEPTH: expected a number of plies from 0 to 63, got '5x'"},
      {{" 5", "startpos"}, "DEPTH: expected a number of plies from 0 to 63, got ' 5'"},
      {{"", "startpos"}, "DEPTH: expected a number of plies from 0 to 63, got ''"},
      {{"64", "startpos"}, "DEPTH: 64 is too large, at most 63"},
      {{"99999999999999999999999", "startpos"},
       "DEPTH: 99999999999999999999999 is too large, at most 63"},
      {{"--memory", "x", "5", "startpos"}, "--memory: expected a positive number of MiB, got 'x'"},
      {{"--memory", "0", "5", "startpos"}, "--memory: expected a positive number of MiB, got '0'"},
      {{"--memory", "-5", "5", "startpos"},
       "--memory: expected a positive number of MiB, got '-5'"},
      {{"--memory", "2G", "5", "startpos"},
       "--memory: expected a positive number of MiB, got '2G'"},
      {{"--memory", "17592186044416", "5", "startpos"},
       "--memory: 17592186044416 is too large, at most 17592186044415"},
      {{"--memory", "18446744073709551616", "5", "startpos"},
       "--memory: 18446744073709551616 is too large, at most 17592186044415"},
      {{"--threads", "4294967296", "5", "startpos"},
       "--threads: 4294967296 is too large, at most 4294967295"},
      {{"--threads", "", "5", "startpos"},
       "--threads: expected a positive number of threads, got ''"},
      {{"--device", "2147483648", "5", "startpos"},
       "--device: 2147483648 is too large, at most 2147483647"},
      {{"--device", "one", "5", "startpos"}, "--device: expected a device number, got 'one'"},
      // A value is the next argument, whatever it looks like.
      {{"--memory", "--threads", "5", "startpos"},
       "--memory: expected a positive number of MiB, got '--threads'"},
  };
  for (const ErrorCase& c : cases) {
    // The first row has no arguments, and front() on an empty vector is undefined, hence the
    // substitute label.
    const std::string first = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(ParseError(c.args), c.message) << first;
  }
}

// Expected result of a run in one of the special modes. Options that were not given are expected
// as an empty string, an empty optional or, for `depth`, 0, so a value from one mode that turns up
// in another fails the comparison.
struct ModeCase {
  std::vector<std::string> args;
  PerftMode mode;
  std::string epd_file;
  // Empty means the option was not given. That differs from any number, so a default filled in by
  // the parser would not pass as absent.
  std::optional<int> max_depth;
  std::string engine;
  std::optional<unsigned> timeout_s;
  int depth;
};

// Uci and Epd rows carry no positional arguments and expect depth 0, while Diff rows still need
// DEPTH and FEN. Shared options such as --memory may stand on either side of the one that picks
// the mode, and a repeated --diff keeps the last command, here "b".
TEST(PerftOptions, Modes) {
  const std::vector<ModeCase> cases = {
      {{"--uci"}, PerftMode::Uci, "", {}, "", {}, 0},
      {{"--memory", "64", "--uci", "--no-merge"}, PerftMode::Uci, "", {}, "", {}, 0},
      {{"--epd", "suite.epd"}, PerftMode::Epd, "suite.epd", {}, "", {}, 0},
      {{"--max-depth", "4", "--epd", "-x.epd"}, PerftMode::Epd, "-x.epd", 4, "", {}, 0},
      // The command is one argument, whatever it holds.
      {{"--diff", "python3 engine.py --x", "3", "startpos"},
       PerftMode::Diff,
       "",
       {},
       "python3 engine.py --x",
       {},
       3},
      {{"5", "--timeout", "30", "startpos", "--diff", "./perft"},
       PerftMode::Diff,
       "",
       {},
       "./perft",
       30u,
       5},
      {{"--diff", "a", "--diff", "b", "1", "startpos"}, PerftMode::Diff, "", {}, "b", {}, 1},
  };
  for (const ModeCase& c : cases) {
    std::ostringstream usage;
    const std::optional<PerftOptions> options = Parse(c.args, usage);
    ASSERT_TRUE(options.has_value()) << c.args.front();
    EXPECT_EQ(options->mode, c.mode) << c.args.front();
    EXPECT_EQ(options->epd_file, c.epd_file) << c.args.front();
    EXPECT_EQ(options->max_depth, c.max_depth) << c.args.front();
    EXPECT_EQ(options->engine, c.engine) << c.args.front();
    EXPECT_EQ(options->timeout_s, c.timeout_s) << c.args.front();
    EXPECT_EQ(options->depth, c.depth) << c.args.front();
  }
}

// Covers what each mode refuses: a second mode, positional arguments it has no use for, and
// options that belong elsewhere. With --diff, DEPTH starts at 1 although a plain count accepts 0.
// In the row "--diff e startpos" the lone word is taken as DEPTH, and the missing FEN is reported
// before anyone looks at whether that word is a number.
TEST(PerftOptions, ModeErrors) {
  const std::vector<ErrorCase> cases = {
      {{"--uci", "--epd", "x.epd"}, "--uci and --epd do not go together"},
      {{"--diff", "e", "--uci", "1", "startpos"}, "--diff and --uci do not go together"},
      {{"--uci", "5"}, "unexpected argument with --uci: '5'"},
      {{"--epd", "x.epd", "5", "startpos"}, "unexpected argument with --epd: '5'"},
      {{"--epd"}, "missing value for --epd"},
      {{"--epd", ""}, "--epd: expected a file name, got ''"},
      {{"--diff", "", "1", "startpos"}, "--diff: expected a command, got ''"},
      {{"--diff", "e", "startpos"}, "missing FEN (see --help)"},
      {{"--diff", "e", "0", "startpos"}, "DEPTH: expected a number of plies from 1 to 63, got '0'"},
      {{"--epd", "x.epd", "--max-depth", "0"},
       "--max-depth: expected a depth from 1 to 63, got '0'"},
      {{"--epd", "x.epd", "--max-depth", "64"}, "--max-depth: 64 is too large, at most 63"},
      {{"--diff", "e", "--timeout", "0", "1", "startpos"},
       "--timeout: expected a positive number of seconds, got '0'"},
      {{"--max-depth", "3", "5", "startpos"}, "--max-depth does not go with a single count"},
      {{"--uci", "--max-depth", "3"}, "--max-depth does not go with --uci"},
      {{"--epd", "x.epd", "--timeout", "3"}, "--timeout does not go with --epd"},
      {{"--uci", "--stats"}, "--stats does not go with --uci"},
      {{"--epd", "x.epd", "--units", "4"}, "--units does not go with --epd"},
      {{"--diff", "e", "--checkpoint", "c", "2", "startpos"},
       "--checkpoint does not go with --diff"},
  };
  // Unlike in Errors, every row here has at least one argument, which front() needs. An empty row
  // would need a label of its own.
  for (const ErrorCase& c : cases) EXPECT_EQ(ParseError(c.args), c.message) << c.args.front();
}

// Help wins over mistakes that have not been reported by the time it is read. "--help --bogus"
// never reaches the unknown option, and "x --help" prints the usage because DEPTH is checked only
// after the options.
TEST(PerftOptions, HelpPrintsUsageAndStopsReading) {
  // The first element spells out its type because the loop deduces the list's element type from
  // it; the bare braces after it have no type of their own.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"-h"},
                                               {"5", "startpos", "-h"},
                                               {"--help", "--bogus"},
                                               {"x", "--help"}}) {
    std::ostringstream out;
    EXPECT_FALSE(Parse(args, out).has_value()) << args.front();
    EXPECT_EQ(out.str(), kPerftUsage) << args.front();
  }
  // rfind with position 0 can match only at the very start, so the result 0 means that the text
  // begins with this line.
  EXPECT_EQ(std::string(kPerftUsage).rfind("usage: varnock-perft [options] DEPTH FEN [MOVES]\n", 0),
            0u);
}

}  // namespace
