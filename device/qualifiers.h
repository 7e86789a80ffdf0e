// Execution-space qualifiers for code shared by host and device.
//
// Under nvcc these are CUDA's own keywords. Under a plain C++ compiler the
// stand-in defines them, so the same headers compile as ordinary C++.
#pragma once

#if !defined(__CUDACC__)
#include "device/cpu/standin_qualifiers.h"
#endif
