// TemplatedRampEmitChildrenAtomic for positions with white to move, shared by
// the CPU build's side expansion and descriptor advance.
#include "kernels/ramp_emit.h"

VARNOCK_RAMP_EMIT_INSTANCE_AS(template, true)
