// TemplatedLocalCountAt for the statuses with white to move.
#include "movegen/count_instances.h"

VARNOCK_UPPER32_STATUSES(VARNOCK_COUNT_INSTANCE)
