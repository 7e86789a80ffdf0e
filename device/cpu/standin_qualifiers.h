// The CUDA qualifier keywords for a host compiler: device code is ordinary
// C++ here, so the execution-space keywords vanish and the inlining hints map
// to the compiler's own.
#pragma once

#define __host__
#define __device__
#define __global__
#define __constant__

#if defined(_MSC_VER)
#define __forceinline__ __forceinline
#define __restrict__ __restrict
#else
#define __forceinline__ inline __attribute__((always_inline))
#endif
