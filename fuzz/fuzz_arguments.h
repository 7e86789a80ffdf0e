// Shared by the command-line fuzz targets: the arguments a fuzz input
// stands for, and the check that turns a broken rule into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The program name, then the input's bytes split at NUL bytes.
inline std::vector<std::string> FuzzArguments(const char* program, const std::uint8_t* data,
                                              std::size_t size) {
  std::vector<std::string> arguments{program};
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
  return arguments;
}

inline std::vector<const char*> ArgumentPointers(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return argv;
}

inline void Require(bool condition) {
  if (!condition) std::abort();
}
