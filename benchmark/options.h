// Command-line options of a run: the record, its parser and the usage line.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// How the last wave counts: descriptors from ply 3 and a direct two-ply
// count from ply 5 on (Auto), or always one of the two.
enum class TargetCount { Auto, Descriptor, Direct };

struct ConveyorOptions {
  std::string scenario = "all";
  std::string out;  // empty: the result table goes to standard output
  std::uint32_t target_depth = 5;
  std::uint32_t reps = 1;
  std::uint32_t d2_capacity = 0x10000;  // no option; fixed
  std::uint32_t frontier_cap = 0x800000;
  std::uint32_t desc_cap = 0x800000;
  std::uint32_t move_ms = 300;  // printed in every row, no other effect
  TargetCount target_count = TargetCount::Auto;
};

inline constexpr const char* kUsageLine =
    "Varnock --scenario all|<corpus-id> --target-depth 5|7|9 --reps N --frontier-cap N "
    "--desc-cap N --target-count auto|descriptor|direct --move-ms N --out res.tsv";

// Parses argv[1..argc-1] and validates the result. Errors throw
// std::runtime_error with the user-facing message. --help / -h writes the usage
// line to `usage_out` and returns nothing: the caller then ends with status 0,
// and the arguments after it are never looked at.
std::optional<ConveyorOptions> ParseOptions(int argc, const char* const* argv,
                                            std::ostream& usage_out);

// Unsigned-long conversion in base 10 into 32 bits, as a 32-bit strtoul does:
// leading white space and one sign are accepted, digits are read up to the
// first non-digit, no digits give 0, values above 2^32 - 1 saturate, and a
// leading '-' negates modulo 2^32.
std::uint32_t ParseOptionNumber(const std::string& text);
