/*
 * Turns the argument vector into ConveyorOptions in two stages. ParseOptions looks up each name in
 * kValueOptions and has Store write the value that follows; Validate then checks the collected
 * set. Since the checks wait for the end, the order of options does not matter and the last value
 * of a repeated option wins. ParseOptionNumber reports no errors, so malformed numbers show up as
 * 0 or as the digits read so far.
 */
#include "benchmark/options.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace {

// A new option needs an enumerator here, a row in kValueOptions along with its array size, and a
// case in Store.
enum class Field { Scenario, Out, TargetDepth, Reps, FrontierCap, DescCap, MoveMs, TargetCount };

struct ValueOption {
  const char* name;
  Field field;
};

constexpr std::array<ValueOption, 8> kValueOptions = {{
    {"--scenario", Field::Scenario},
    {"--out", Field::Out},
    {"--target-depth", Field::TargetDepth},
    {"--reps", Field::Reps},
    {"--frontier-cap", Field::FrontierCap},
    {"--desc-cap", Field::DescCap},
    {"--move-ms", Field::MoveMs},
    {"--target-count", Field::TargetCount},
}};

// The options as given: --target-count is read once every option is in,
// after the depth check.
struct GivenOptions {
  // Starts from the defaults in ConveyorOptions, which options not given keep.
  ConveyorOptions options;
  std::string target_count = "auto";
};

void Store(GivenOptions& given, Field field, const std::string& value) {
  ConveyorOptions& options = given.options;
  switch (field) {
    case Field::Scenario: options.scenario = value; break;
    case Field::Out: options.out = value; break;
    case Field::TargetDepth: options.target_depth = ParseOptionNumber(value); break;
    case Field::Reps: options.reps = ParseOptionNumber(value); break;
    case Field::FrontierCap: options.frontier_cap = ParseOptionNumber(value); break;
    case Field::DescCap: options.desc_cap = ParseOptionNumber(value); break;
    case Field::MoveMs: options.move_ms = ParseOptionNumber(value); break;
    case Field::TargetCount: given.target_count = value; break;
  }
}

ConveyorOptions Validate(GivenOptions given) {
  ConveyorOptions& options = given.options;
  // RunScenario builds the frontier up to ply 3 before any wave, so 5 is the first odd depth left
  // to reach. 7 passes; 3, 6 and a text without digits, read as 0, are refused.
  if (options.target_depth % 2 == 0 || options.target_depth < 5) {
    throw std::runtime_error("--target-depth must be an odd depth >= 5");
  }
  // MicrosecondsPerRepetition divides by reps, so 0 is raised to 1 here.
  if (options.reps == 0) options.reps = 1;
  const std::string& mode = given.target_count;
  if (mode == "auto") {
    options.target_count = TargetCount::Auto;
  } else if (mode == "descriptor") {
    options.target_count = TargetCount::Descriptor;
  } else if (mode == "direct") {
    options.target_count = TargetCount::Direct;
  } else {
    throw std::runtime_error("--target-count must be auto, descriptor, or direct");
  }
  return options;
}

// Space and the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return,
// whatever the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::uint32_t ParseOptionNumber(const std::string& text) {
  constexpr std::uint64_t kMax = 0xFFFFFFFFull;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  // One sign is consumed; a second one stops the digit loop at once, so "+-5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Checking after each digit keeps the value below 10 x 2^32, far from overflowing 64 bits. The
    // sign is ignored on this path: "-4294967296" gives 4294967295.
    if (value > kMax) return static_cast<std::uint32_t>(kMax);
  }
  // "-5" becomes 2^32 - 5 = 4294967291, and "-0" stays 0.
  return static_cast<std::uint32_t>(negative ? (0 - value) & kMax : value);
}

std::optional<ConveyorOptions> ParseOptions(int argc, const char* const* argv,
                                            std::ostream& usage_out) {
  GivenOptions given;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      usage_out << kUsageLine << '\n';
      // Reached only when the arguments before it were accepted: an unknown option ahead of --help
      // still throws. Validate is skipped.
      return std::nullopt;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : kValueOptions) {
      // Names are compared whole, so "--reps=3" matches nothing and is reported as unknown.
      if (argument == candidate.name) option = &candidate;
    }
    if (option == nullptr) throw std::runtime_error("unknown option: " + argument);
    if (i + 1 == argc) throw std::runtime_error("missing value for " + argument);
    // The next argument is the value whatever it looks like: "--out --help" names a file and
    // prints no usage.
    Store(given, option->field, argv[++i]);
  }
  return Validate(std::move(given));
}
