// Command lines for the option parser: the input is the arguments after the
// program name, separated by NUL bytes. A user error is a std::runtime_error;
// anything else, and any options that fail their own rules, is a finding.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"varnock"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) arguments.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());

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
