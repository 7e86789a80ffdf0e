// Descriptor emission for frontiers with white to move.
#include "kernels/bodies/emit_desc.h"
#include "kernels/conveyor_kernels.h"

__global__ void ConveyorEmitDescHiKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count) {
  ConveyorEmitDescImpl<true>(rows, n, out, cap, count);
}
