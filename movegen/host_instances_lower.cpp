// The host generator's bodies for the statuses with black to move.
#include "movegen/host_instances.h"

VARNOCK_LOWER32_STATUSES(VARNOCK_HOST_INSTANCES)
