// The message a call fails with, for tables of (input, message).
#pragma once

#include <functional>
#include <exception>
#include <string>

// The message of the exception `action` throws, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no error)";
}
