// TemplatedCountThreePlyRow for positions with black to move, compiled once in
// the CPU build.
#include "kernels/count_three_ply.h"

VARNOCK_COUNT_THREE_PLY_INSTANCE_AS(template, false)
