// Descriptor emission for frontiers with black to move.
#include "kernels/bodies/emit_desc.h"
#include "kernels/conveyor_kernels.h"

__global__ void ConveyorEmitDescLoKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count) {
  ConveyorEmitDescImpl<false>(rows, n, out, cap, count);
}
