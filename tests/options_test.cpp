/*
 * Checks the command-line parser against literal argument lists, covering defaults, overrides,
 * error texts, the help text and number conversion. Each test passes its strings through Parse,
 * which builds an argv and hands over a string stream to catch the usage text. On top of it,
 * Options expects a successful parse and ErrorOf a thrown std::runtime_error, and both require
 * that no usage was printed. An empty result is the third outcome, reserved for help and tested on
 * Parse directly.
 */
#include "benchmark/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs the parser on "varnock" followed by `args`.
std::optional<ConveyorOptions> Parse(const std::vector<std::string>& args,
                                     std::ostream& usage_out) {
  // The pointers borrow from args, which outlives the call. No null pointer closes the array as in
  // main's argv, so only the count marks its end.
  std::vector<const char*> argv = {"varnock"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), usage_out);
}

std::string ErrorOf(const std::vector<std::string>& args) {
  std::ostringstream usage;
  try {
    Parse(args, usage);
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(usage.str(), "");
    return error.what();
  }
  // Reached when parsing returns normally; the marker matches no expected message, so the
  // comparison fails with readable text.
  return "(no error)";
}

ConveyorOptions Options(const std::vector<std::string>& args) {
  std::ostringstream usage;
  std::optional<ConveyorOptions> options = Parse(args, usage);
  EXPECT_TRUE(options.has_value());
  EXPECT_EQ(usage.str(), "");
  // A failed parse falls back to default options, so the caller's checks still run after the
  // failure is recorded.
  return options.value_or(ConveyorOptions{});
}

TEST(Options, DefaultsWithoutArguments) {
  const ConveyorOptions o = Options({});
  EXPECT_EQ(o.scenario, "all");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.target_depth, 5u);
  EXPECT_EQ(o.reps, 1u);
  EXPECT_EQ(o.d2_capacity, 65536u);
  EXPECT_EQ(o.frontier_cap, 8388608u);
  EXPECT_EQ(o.desc_cap, 8388608u);
  EXPECT_EQ(o.move_ms, 300u);
  EXPECT_EQ(o.target_count, TargetCount::Auto);
}

TEST(Options, EveryOptionSetsItsField) {
  const ConveyorOptions o = Options({"--scenario", "cpw_kiwi", "--out", "r/x.tsv", "--target-depth",
                                     "7", "--reps", "3", "--frontier-cap", "1000", "--desc-cap",
                                     "0", "--move-ms", "5", "--target-count", "direct"});
  EXPECT_EQ(o.scenario, "cpw_kiwi");
  EXPECT_EQ(o.out, "r/x.tsv");
  EXPECT_EQ(o.target_depth, 7u);
  EXPECT_EQ(o.reps, 3u);
  // No argument above sets this field, so it keeps its default.
  EXPECT_EQ(o.d2_capacity, 65536u);
  EXPECT_EQ(o.frontier_cap, 1000u);
  // Zero is kept here, whereas --reps turns 0 into 1.
  EXPECT_EQ(o.desc_cap, 0u);
  EXPECT_EQ(o.move_ms, 5u);
  EXPECT_EQ(o.target_count, TargetCount::Direct);
}

TEST(Options, EdgeCasesThatParse) {
  EXPECT_EQ(Options({"--reps", "0"}).reps, 1u);
  // The minus sign wraps modulo 2^32, giving 2^32 - 1.
  EXPECT_EQ(Options({"--reps", "-1"}).reps, 4294967295u);
  EXPECT_EQ(Options({"--target-depth", "11"}).target_depth, 11u);
  EXPECT_EQ(Options({"--target-depth", "-5"}).target_depth, 4294967291u);  // odd and >= 5
  // When an option is repeated, the last value wins.
  EXPECT_EQ(Options({"--scenario", "cpw_start", "--scenario", "all"}).scenario, "all");
  // A value is taken whatever it looks like.
  EXPECT_EQ(Options({"--scenario", "--help"}).scenario, "--help");
  EXPECT_EQ(Options({"--out", "-h"}).out, "-h");
  EXPECT_EQ(Options({"--scenario", ""}).scenario, "");
  EXPECT_EQ(Options({"--target-count", "descriptor"}).target_count, TargetCount::Descriptor);
}

struct ErrorCase {
  std::vector<std::string> args;
  std::string message;
};

// Unknown options and missing values are reported at the first offending argument, so --bogus
// hides the --reps after it. The depth and counting-mode values are judged only after reading
// ends, in a fixed order.
TEST(Options, ErrorsInArgumentOrder) {
  const std::vector<ErrorCase> cases = {
      {{"--reps"}, "missing value for --reps"},
      {{"--scenario", "x", "--out"}, "missing value for --out"},
      {{"--target-count"}, "missing value for --target-count"},
      {{"--out=res.tsv"}, "unknown option: --out=res.tsv"},
      {{"cpw_start"}, "unknown option: cpw_start"},
      {{"--Help"}, "unknown option: --Help"},
      {{"--rep", "3"}, "unknown option: --rep"},
      {{"--bogus", "--help"}, "unknown option: --bogus"},
      {{"--bogus", "--reps"}, "unknown option: --bogus"},
      {{"--target-depth", "4"}, "--target-depth must be an odd depth >= 5"},
      {{"--target-depth", "3"}, "--target-depth must be an odd depth >= 5"},
      {{"--target-depth", "abc"}, "--target-depth must be an odd depth >= 5"},
      {{"--target-depth", "-6"}, "--target-depth must be an odd depth >= 5"},  // 2^32 - 6
      {{"--target-count", "Auto"}, "--target-count must be auto, descriptor, or direct"},
      {{"--target-count", ""}, "--target-count must be auto, descriptor, or direct"},
      // Depth is validated before the counting mode.
      {{"--target-count", "x", "--target-depth", "6"}, "--target-depth must be an odd depth >= 5"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(ErrorOf(c.args), c.message) << c.args.front();
  }
}

// Help ends the parse before later arguments are read and before values are judged: --bogus after
// it goes unreported, and so does the even depth 4 ahead of it.
TEST(Options, HelpPrintsUsageAndStopsReading) {
  const std::string usage =
      "Varnock --scenario all|<corpus-id> --target-depth 5|7|9 --reps N --frontier-cap N "
      "--desc-cap N --target-count auto|descriptor|direct --move-ms N --out res.tsv\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"-h"},
                                               {"--reps", "5", "--help", "--bogus"},
                                               {"--target-depth", "4", "-h"},
                                               {"-h", "--reps"}}) {
    std::ostringstream out;
    EXPECT_FALSE(Parse(args, out).has_value());
    EXPECT_EQ(out.str(), usage);
  }
}

// Blanks and one sign may lead, then decimal digits count up to the first other character, so 0x10
// gives 0. A minus negates modulo 2^32, taking -4294967295 to 1, but a magnitude beyond 32 bits
// gives the maximum with either sign.
TEST(Options, NumbersConvertLikeUnsignedLong) {
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"7", 7},
      {"  \t9", 9},
      {"+12", 12},
      {"12abc", 12},
      {"1e3", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"0x10", 0},
      {"-1", 4294967295u},
      {"-4294967295", 1},
      {"4294967295", 4294967295u},
      {"4294967296", 4294967295u},
      {"99999999999999999999999", 4294967295u},
      {"-99999999999999999999999", 4294967295u},
      {"00000000000000000000042", 42},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseOptionNumber(text), value) << text;
}

}  // namespace
