// Execution-space qualifiers and compiler hints for code shared by host and
// device.
//
// Under nvcc these are CUDA's own keywords. Under a plain C++ compiler the
// stand-in defines them, so the same headers compile as ordinary C++.
#pragma once

#if !defined(__CUDACC__)
#include "device/cpu/standin_qualifiers.h"
#endif

// Keeps a function out of line. CUDA spells it __noinline__, but a host
// compiler's standard library uses that name inside its own attributes, so
// it cannot be a macro there.
#if defined(__CUDACC__)
#define VARNOCK_NOINLINE __noinline__
#elif defined(_MSC_VER)
#define VARNOCK_NOINLINE __declspec(noinline)
#else
#define VARNOCK_NOINLINE __attribute__((noinline))
#endif

// Tells the compiler a point is never reached, so it can drop the code for
// a case that cannot happen. nvcc accepts the GNU builtin in device code.
#if defined(_MSC_VER) && !defined(__CUDA_ARCH__)
#define VARNOCK_UNREACHABLE() __assume(0)
#else
#define VARNOCK_UNREACHABLE() __builtin_unreachable()
#endif

// A device function template that more than one module calls: compiled
// once, out of line, in the module that instantiates it (the CUDA build
// links the calls across modules). It is called once per position, so the
// call costs little beside the enumeration behind it.
#define VARNOCK_SHARED_BODY VARNOCK_NOINLINE
