// The host generator's bodies for the statuses with white to move.
#include "movegen/host_instances.h"

VARNOCK_UPPER32_STATUSES(VARNOCK_HOST_INSTANCES)
