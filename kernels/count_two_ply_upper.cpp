// TemplatedCountTwoPlyRow for positions with white to move, compiled once in
// the CPU build.
#include "kernels/count_two_ply.h"

VARNOCK_COUNT_TWO_PLY_INSTANCE_AS(template, true)
