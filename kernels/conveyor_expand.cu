// Side expansion: the ply-2 rows of the root kernel become the first odd
// frontier, one row per legal move, in no fixed order.
#include "kernels/bodies/ramp_emit.h"
#include "kernels/conveyor_kernels.h"

template <bool Hi>
__device__ void ConveyorExpandSideImpl(const RampBits* in, unsigned int n, RampBits* out,
                                       unsigned int capacity, unsigned long long* counter) {
  EmitChildRowsAtomic<Hi>(
      n, [in](unsigned int i) { return TemplatedUnpackRamp(in[i]); }, out, capacity, counter);
}

__global__ void ConveyorExpandSideLoKernel(const RampBits* in, unsigned int n, RampBits* out,
                                           unsigned int capacity, unsigned long long* counter) {
  ConveyorExpandSideImpl<false>(in, n, out, capacity, counter);
}

__global__ void ConveyorExpandSideHiKernel(const RampBits* in, unsigned int n, RampBits* out,
                                           unsigned int capacity, unsigned long long* counter) {
  ConveyorExpandSideImpl<true>(in, n, out, capacity, counter);
}
