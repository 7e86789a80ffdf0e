// Descriptor emission for frontiers with white to move.
#include "kernels/conveyor_kernels.h"
#include "kernels/emit_desc.h"

__global__ void ConveyorEmitDescHiKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count) {
  ConveyorEmitDescImpl<true>(rows, n, out, cap, count);
}
