// Device-code facilities used by the kernels and the move generator:
// qualifiers, thread and block indices, 64-bit atomic add, population count,
// find-first-set, read-only loads, static block-shared memory and the
// block-wide barrier.
//
// Under nvcc they are CUDA's own. Under a plain C++ compiler the stand-in
// supplies them with the same spelling, so kernel sources are CUDA C++ that
// either compiler accepts.
#pragma once

#include "device/qualifiers.h"

#if !defined(__CUDACC__)
#include "device/cpu/standin_facilities.h"
#endif
