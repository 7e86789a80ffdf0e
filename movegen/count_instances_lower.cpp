// TemplatedLocalCountAt for the statuses with black to move.
#include "movegen/count_instances.h"

VARNOCK_LOWER32_STATUSES(VARNOCK_COUNT_INSTANCE)
