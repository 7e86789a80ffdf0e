// Descriptor emission for frontiers with black to move.
#include "kernels/conveyor_kernels.h"
#include "kernels/emit_desc.h"

__global__ void ConveyorEmitDescLoKernel(const RampBits* rows, unsigned int n,
                                         TemplatedMoveDesc* out, unsigned int cap,
                                         unsigned long long* count) {
  ConveyorEmitDescImpl<false>(rows, n, out, cap, count);
}
