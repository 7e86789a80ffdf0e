// The 64 specialisations of TemplatedLocalCountAt are compiled once, in the
// modules the build generates from this header; every other module calls
// them out of line (they are never inlined), through the device linker in
// the CUDA build.
#pragma once

#include "movegen/generator_count.h"
#include "movegen/status_cases.h"

#define VARNOCK_COUNT_INSTANCE_AS(kind, v)                                                  \
  kind __device__ unsigned long long TemplatedLocalCountAt<StatusFromByte(v)>(const Board&, \
                                                                              Bitboard);
#define VARNOCK_COUNT_INSTANCE(v) VARNOCK_COUNT_INSTANCE_AS(template, v)

#define VARNOCK_EXTERN_COUNT_INSTANCE(v) VARNOCK_COUNT_INSTANCE_AS(extern template, v)
VARNOCK_LOWER32_STATUSES(VARNOCK_EXTERN_COUNT_INSTANCE)
VARNOCK_UPPER32_STATUSES(VARNOCK_EXTERN_COUNT_INSTANCE)
#undef VARNOCK_EXTERN_COUNT_INSTANCE
