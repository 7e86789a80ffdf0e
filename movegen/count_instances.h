// The 64 specialisations of TemplatedLocalCountAt are compiled once, in the
// files the build generates from this header, where the build shares them between translation
// units (the CPU build: VARNOCK_SHARED_INSTANCES). A CUDA module keeps its
// own copies, since a call into another module cannot be inlined or
// specialised by the device linker.
#pragma once

#include "movegen/generator_count.h"
#include "movegen/status_cases.h"

#define VARNOCK_COUNT_INSTANCE_AS(kind, v) \
  kind unsigned long long TemplatedLocalCountAt<StatusFromByte(v)>(const Board&, Bitboard);
#define VARNOCK_COUNT_INSTANCE(v) VARNOCK_COUNT_INSTANCE_AS(template, v)

#if VARNOCK_SHARED_INSTANCES
#define VARNOCK_EXTERN_COUNT_INSTANCE(v) VARNOCK_COUNT_INSTANCE_AS(extern template, v)
VARNOCK_LOWER32_STATUSES(VARNOCK_EXTERN_COUNT_INSTANCE)
VARNOCK_UPPER32_STATUSES(VARNOCK_EXTERN_COUNT_INSTANCE)
#undef VARNOCK_EXTERN_COUNT_INSTANCE
#endif
