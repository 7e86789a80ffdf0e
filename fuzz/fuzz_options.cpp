// Command lines for the option parser: the input is the arguments after the
// program name, separated by NUL bytes. A user error is a std::runtime_error;
// anything else, and any options that fail their own rules, is a finding.
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark/options.h"
#include "fuzz/fuzz_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = FuzzArguments("varnock", data, size);
  const std::vector<const char*> argv = ArgumentPointers(arguments);

  for (const std::string& argument : arguments) ParseOptionNumber(argument);
  // Every 32-bit value reads back from its decimal text.
  if (size >= 4) {
    const std::uint32_t value =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    Require(ParseOptionNumber(std::to_string(value)) == value);
  }

  std::ostringstream usage;
  try {
    const auto options = ParseOptions(static_cast<int>(argv.size()), argv.data(), usage);
    if (!options) {
      Require(usage.str() == std::string(kUsageLine) + "\n");
      return 0;
    }
    Require(options->target_depth % 2 == 1 && options->target_depth >= 5);
    Require(options->reps >= 1);
  } catch (const std::runtime_error& error) {
    Require(usage.str().empty() && error.what()[0] != '\0');
  }
  return 0;
}
