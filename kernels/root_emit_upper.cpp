// TemplatedRampEmitRowChildren for positions with white to move, compiled once in
// the CPU build.
#include "kernels/root_emit.h"

VARNOCK_ROOT_EMIT_INSTANCE_AS(template, true)
