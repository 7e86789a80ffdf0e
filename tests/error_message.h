// The message a call fails with, for tables of (input, message).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// The message of the std::runtime_error `action` throws, or "(no error)".
inline std::string RuntimeErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(no error)";
}
