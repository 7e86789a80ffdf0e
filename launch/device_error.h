// The one place where a failed runtime call becomes an exception.
#pragma once

#include "device/runtime.h"

// Throws std::runtime_error("<step>: <runtime error string>") unless `error`
// is success.
void CheckDevice(gpu::Error error, const char* step);
