// TemplatedMergeEmitChildren for positions with white to move, compiled once in
// the CPU build.
#include "kernels/merge_emit.h"

VARNOCK_MERGE_EMIT_INSTANCE_AS(template, true)
