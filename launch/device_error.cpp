/*
 * Lets success pass silently; any other code throws, prefixed with the step.
 */
#include "launch/device_error.h"

#include <stdexcept>
#include <string>

void CheckDevice(gpu::Error error, const char* step) {
  if (error == gpu::kSuccess) return;
  throw std::runtime_error(std::string(step) + ": " + gpu::ErrorString(error));
}
